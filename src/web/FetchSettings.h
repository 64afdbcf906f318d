#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "web/FetchPage.h"
#include "web/RetryRules.h"

namespace tarvolin {

// How FetchPage behaves beyond one exchange: how often it tries again, how long it waits, what
// waits, and who hears of each fetch. Process-wide; set before fetching starts.

// Retries after the first try of a fetch that failed transiently; 0 turns them off.
inline constexpr int kDefaultRetries = 3;
void SetFetchRetries(int retries);

void SetRetryTiming(const RetryTiming& timing);

// Waits the period before a retry, on the fetching thread, and says whether to go on (false: the
// fetch ends with what it has). The one to use where threads can be paused waits only the time
// they run. Null restores the default, a sleep that a stop of the thread cuts short.
using RetryWaiter = std::function<bool(std::chrono::milliseconds period)>;
void SetRetryWaiter(RetryWaiter waiter);

// Told of every FetchPage as it returns, on the fetching thread: the URL (UTF-8) and its report.
// Null for none.
using FetchObserver = std::function<void(const std::string& url, const FetchReport& report)>;
void SetFetchObserver(FetchObserver observer);

// All of the above at one moment, for one fetch.
struct FetchSettings {
    int retries = kDefaultRetries;
    RetryTiming timing;
    RetryWaiter waiter;
    FetchObserver observer;
};
FetchSettings CurrentFetchSettings();

}  // namespace tarvolin
