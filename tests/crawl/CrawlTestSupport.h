/*
 * Test helpers for the crawl tests. RecordingControls is a MemoryControls that logs each panel
 * text under its own mutex before passing it to the base class, and reads panel, box and row texts
 * back as UTF-8 strings for comparison. WaitUntil polls a condition against a deadline.
 * UnusedLoopbackPort picks a free local port, and U turns UTF-8 into Text.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/MemoryControls.h"
#include "shell/RunState.h"
#include "text/Text.h"

namespace tarvolin::testing {

// MemoryControls that also keep every text each status panel was given, in order.
class RecordingControls : public MemoryControls {
public:
    void SetPanelText(int panel, const Text& text) override {
        {
            // The lock covers only the history update, so the base call never runs while
            // historyMutex_ is held.
            std::lock_guard lock(historyMutex_);
            history_[panel].push_back(TextToUtf8(text));
        }
        MemoryControls::SetPanelText(panel, text);
    }
    std::vector<std::string> PanelHistory(int panel) {
        std::lock_guard lock(historyMutex_);
        // Indexing the map adds an empty history for a panel never set; the copy returned is a
        // snapshot that later texts do not change.
        return history_[panel];
    }
    std::string Panel(int panel) { return TextToUtf8(PanelText(panel)); }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const MessageBoxSpec& box : Boxes())
            texts.push_back(TextToUtf8(box.text));
        return texts;
    }
    // The rows as UTF-8, for comparing with the site's companies.
    std::vector<std::vector<std::string>> Utf8Rows() {
        std::vector<std::vector<std::string>> rows;
        for (const std::vector<Text>& row : Rows()) {
            std::vector<std::string> cells;
            for (const Text& cell : row)
                cells.push_back(TextToUtf8(cell));
            rows.push_back(std::move(cells));
        }
        return rows;
    }

private:
    std::mutex historyMutex_;
    std::map<int, std::vector<std::string>> history_;
};

inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the deadline, so one already true returns true even with a
    // zero timeout; otherwise it polls every 5 ms and gives up only once the deadline has passed.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on: taken and let go again.
inline int UnusedLoopbackPort() {
    // The zeroed sin_port asks bind for any free port, and getsockname reads back which one the
    // system chose.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

inline Text U(const std::string& utf8) {
    return Utf8Text(utf8);
}

}  // namespace tarvolin::testing
