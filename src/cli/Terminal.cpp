#include "cli/Terminal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "export/SafeCells.h"

namespace tarvolin::cli {

Terminal& Terminal::Instance() {
    static auto* terminal = new Terminal();  // workers may still report at exit
    return *terminal;
}

Terminal::Terminal() : isTerminal_(::isatty(STDERR_FILENO) == 1) {}

void Terminal::SetProgressShown(bool shown) {
    std::lock_guard lock(mutex_);
    progressShown_ = shown && isTerminal_;
}

bool Terminal::ProgressShown() {
    std::lock_guard lock(mutex_);
    return progressShown_;
}

void Terminal::ClearLocked() {
    if (progress_.empty()) return;
    std::fputs("\r\033[K", stderr);
    progress_.clear();
}

void Terminal::Line(const std::string& raw) {
    // Lines may carry what a site sent; a terminal would obey its escapes. A message of several
    // lines keeps them, without the CR of the window's line ends.
    std::string text = WithoutControls(raw, /*keepLineBreaks=*/true);
    std::erase(text, '\r');
    std::lock_guard lock(mutex_);
    const std::string shown = progress_;
    ClearLocked();
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!shown.empty()) {
        std::fputs(shown.c_str(), stderr);
        progress_ = shown;
    }
    std::fflush(stderr);
}

void Terminal::Progress(const std::string& raw) {
    const std::string text = WithoutControls(raw, /*keepLineBreaks=*/false);
    std::lock_guard lock(mutex_);
    if (!progressShown_) return;
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    progress_ = text.empty() ? std::string() : text;
    std::fflush(stderr);
}

void Terminal::ClearProgress() {
    std::lock_guard lock(mutex_);
    ClearLocked();
    std::fflush(stderr);
}

}  // namespace tarvolin::cli
