#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/Inet.h"

namespace tarvolin {

// Which failed exchanges are worth another try, and how long a server asks us to wait first.

// An HTTP status that says "not now" rather than "no": 408, 429, 500, 502, 503, 504.
bool IsTransientStatus(int status);

// A failed exchange that may well succeed when tried again: a transient status, or, without an
// error status, no connection, a connection closed or reset before the whole answer, or a receive
// time-out. An error status is judged by the status alone, however its body arrived.
bool IsTransient(int status, platform::InetFailure failure);

// An HTTP date in any of its three forms (IMF-fixdate, RFC 850, asctime); nothing for anything
// else, or for a date that does not exist. In whole seconds, which reach any year a date can name
// (the clock's own nanoseconds end in 2262).
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

// The wait a Retry-After value asks for, in whole seconds (a date is rounded up; a date already
// past asks for none); nothing when the value is neither delta-seconds nor an HTTP date. now is
// the server's own time where it gave one, so that a skewed clock does not stretch the wait.
std::optional<std::chrono::seconds> RetryAfterWait(std::string_view value, std::chrono::sys_seconds now);

// How long the waits between tries are. Tests shorten them; the program keeps the defaults.
struct RetryTiming {
    // Before the first retry; each later one waits twice as long as the one before.
    std::chrono::milliseconds firstWait{1000};
    // What one second of a server's Retry-After is waited as.
    std::chrono::milliseconds retryAfterSecond{1000};
    // The longest Retry-After honoured, and the longest wait of any kind; a server that asks for
    // more is not asked again.
    int maxWaitSeconds = 60;
    // Each backoff wait is spread by up to this fraction either way, so that clients that failed
    // together do not all come back at the same moment.
    double jitter = 0.2;
};

// The backoff before retry number retry (from 0) without a Retry-After: firstWait doubled for
// each retry before, spread by spread (from -1 to 1) times the jitter, at most the longest wait.
std::chrono::milliseconds BackoffWait(int retry, const RetryTiming& timing, double spread);

}  // namespace tarvolin
