#include "crawl/RetryOptions.h"

#include "platform/ThreadControl.h"
#include "web/FetchSettings.h"

namespace tarvolin {

void UseRunRetries(const RunOptions& options) {
    SetFetchRetries(options.retries);
    // The search thread and the workers are controlled threads: Pause suspends a worker, and
    // Stop and closing request a stop of each, both of which wake the wait.
    SetRetryWaiter([](std::chrono::milliseconds period) { return platform::UnsuspendedSleep(period); });
}

}  // namespace tarvolin
