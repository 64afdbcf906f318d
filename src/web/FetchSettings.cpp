/*
 * Keeps the process-wide fetch settings behind one mutex. Setters change them in place through
 * Update under that lock, and CurrentFetchSettings returns a copy, so a fetch uses one unchanging
 * snapshot even if settings change while it runs.
 */
#include "web/FetchSettings.h"

#include <memory>
#include <mutex>

#include "platform/ThreadControl.h"

namespace tarvolin {

namespace {

bool DefaultWait(std::chrono::milliseconds period) {
    return platform::InterruptibleSleep(period);
}

struct Settings {
    std::mutex mutex;
    FetchSettings current{kDefaultRetries, RetryTiming{}, &DefaultWait, nullptr};
};

Settings& TheSettings() {
    static Settings* settings = new Settings();  // fetching threads may outlive statics at exit
    return *settings;
}

template <class Change>
void Update(Change change) {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    change(settings.current);
}

}  // namespace

void SetFetchRetries(int retries) {
    // A negative count becomes 0, which means one exchange and no retries.
    Update([&](FetchSettings& s) { s.retries = std::max(0, retries); });
}

void SetRetryTiming(const RetryTiming& timing) {
    Update([&](FetchSettings& s) { s.timing = timing; });
}

void SetRetryWaiter(RetryWaiter waiter) {
    // An empty waiter falls back to the interruptible sleep, so FetchPage can call the waiter
    // without checking it.
    Update([&](FetchSettings& s) { s.waiter = waiter ? std::move(waiter) : RetryWaiter(&DefaultWait); });
}

void SetFetchObserver(FetchObserver observer) {
    Update([&](FetchSettings& s) { s.observer = std::move(observer); });
}

FetchSettings CurrentFetchSettings() {
    Settings& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    return settings.current;
}

}  // namespace tarvolin
