#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tarvolin::cli {

// SIGINT and SIGTERM stop the run cooperatively: the handler only writes a byte to a pipe, and a
// thread of ours reads it and calls onStop, as the Stop button would. A second signal ends the
// process at once (the store keeps every committed row whatever happens). The handlers are taken
// back when this object goes.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Received() const { return received_.load(); }

private:
    void Watch();
    std::function<void()> onStop_;
    std::atomic<bool> received_{false};
    std::thread watcher_;
};

}  // namespace tarvolin::cli
