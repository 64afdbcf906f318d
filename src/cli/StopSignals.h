#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tarvolin::cli {

// SIGINT, SIGTERM, SIGHUP (the terminal or the ssh session went away) and SIGPIPE on standard output
// (its reader went away: `| head`) stop the run cooperatively: the handler only writes the signal's
// number to a pipe, and a thread of ours reads it and calls onStop, as the Stop button would. A
// second SIGINT, SIGTERM or SIGHUP ends the process at once (the store keeps every committed row
// whatever happens). The handlers are taken back when this object goes.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Received() const { return received_.load(); }
    // What the program answers after the signal that stopped the run (ExitCode.h).
    int ExitCode() const;

private:
    void Watch();
    std::function<void()> onStop_;
    std::atomic<bool> received_{false};
    std::atomic<int> signal_{0};
    std::thread watcher_;
};

}  // namespace tarvolin::cli
