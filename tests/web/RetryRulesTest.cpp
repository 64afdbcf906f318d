// Which failures are tried again, what a Retry-After asks for, and the backoff between tries.

#include <gtest/gtest.h>

#include "web/RetryRules.h"

namespace tarvolin::test {
namespace {

using namespace std::chrono;
using platform::InetFailure;

// Connect failures, closed connections and timeouts are retried; deadlines and other failures are
// not. Among statuses, only 408, 429, 500, 502, 503 and 504 are retried. A retried status wins
// over a deadline, and a refusing status such as 404 or 403 wins over a retried failure.
TEST(RetryDecision, TransientFailuresAndStatusesOnly) {
    struct Case {
        int status;
        InetFailure failure;
        bool retried;
    };
    const Case cases[] = {
        {200, InetFailure::kNone, false},    {0, InetFailure::kConnect, true},
        {0, InetFailure::kClosed, true},     {200, InetFailure::kClosed, true},  // body cut short
        {0, InetFailure::kTimeout, true},    {200, InetFailure::kTimeout, true},
        {0, InetFailure::kDeadline, false},  {200, InetFailure::kDeadline, false},
        {0, InetFailure::kOther, false},     {408, InetFailure::kNone, true},
        {429, InetFailure::kNone, true},     {500, InetFailure::kNone, true},
        {502, InetFailure::kNone, true},     {503, InetFailure::kNone, true},
        {504, InetFailure::kNone, true},     {404, InetFailure::kNone, false},
        {410, InetFailure::kNone, false},    {403, InetFailure::kNone, false},
        {401, InetFailure::kNone, false},    {501, InetFailure::kNone, false},
        {505, InetFailure::kNone, false},    {301, InetFailure::kNone, false},
        {503, InetFailure::kDeadline, true},  // the status says "not now" whatever the body did
        {404, InetFailure::kClosed, false},   // and "no" the same way
        {403, InetFailure::kTimeout, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTransient(c.status, c.failure), c.retried)
            << "status " << c.status << " failure " << static_cast<int>(c.failure);
    }
}

// Delay seconds are whole non-negative numbers, with surrounding spaces trimmed. A number too
// large saturates at the largest int. The three HTTP date forms give the seconds from now, held at
// zero for past dates. Anything malformed, out of range or not in GMT gives no value.
TEST(RetryAfter, SecondsAndTheThreeDateForms) {
    // Now is 08:49:00 on 6 Nov 1994, so a date at 08:49:37 means a 37-second wait.
    const sys_seconds now = sys_days(year(1994) / November / 6) + hours(8) + minutes(49);
    struct Case {
        const char* value;
        std::optional<long long> seconds;
    };
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {" 120 ", 120},
        {"60", 60},
        {"999999999999", 999999999999},
        {"99999999999999999999", std::numeric_limits<int>::max()},  // no overflow into a short wait
        {"Sun, 06 Nov 1994 08:49:37 GMT", 37},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 37},
        {"Sun Nov  6 08:49:37 1994", 37},
        {"Sun, 06 Nov 1994 08:51:00 GMT", 120},
        {"Sun, 06 Nov 1994 08:48:00 GMT", 0},  // already past
        {"Sun, 06 Nov 1994 08:49:00 GMT", 0},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"1e3", std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},  // no such day
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 PST", std::nullopt},
        {"Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT extra", std::nullopt},
        {"Xyz, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 0994 08:49:37 GMT", 0},  // long past, and past what the clock's nanoseconds reach
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799 - 784111740},
    };
    for (const Case& c : cases) {
        const std::optional<seconds> wait = RetryAfterWait(c.value, now);
        ASSERT_EQ(wait.has_value(), c.seconds.has_value()) << '"' << c.value << '"';
        if (wait) EXPECT_EQ(wait->count(), *c.seconds) << '"' << c.value << '"';
    }
}

// Two-digit years map 70 to 1970 and 00 to 2000. The 29th of February parses in 2024 but not in
// 2023.
TEST(RetryAfter, TwoDigitYearsAndLeapDays) {
    EXPECT_EQ(ParseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT"), sys_seconds{});
    EXPECT_EQ(ParseHttpDate("Saturday, 01-Jan-00 00:00:00 GMT"), sys_days(year(2000) / January / 1));
    EXPECT_TRUE(ParseHttpDate("Thu, 29 Feb 2024 12:00:00 GMT"));
    EXPECT_FALSE(ParseHttpDate("Thu, 29 Feb 2023 12:00:00 GMT"));
}

// With zero jitter, the wait doubles per attempt from firstWait: 1 s, 2 s, 4 s. A jitter factor of
// 1 or -1 moves it by the full 20 %, giving 4000 ± 800 ms. The wait never goes past 60 s, even at
// attempt 1000.
TEST(Backoff, DoublesSpreadsAndStaysUnderTheLongestWait) {
    RetryTiming timing;  // 1 s first, 60 s at most, 20 % jitter
    EXPECT_EQ(BackoffWait(0, timing, 0.0), milliseconds(1000));
    EXPECT_EQ(BackoffWait(1, timing, 0.0), milliseconds(2000));
    EXPECT_EQ(BackoffWait(2, timing, 0.0), milliseconds(4000));
    EXPECT_EQ(BackoffWait(2, timing, 1.0), milliseconds(4800));
    EXPECT_EQ(BackoffWait(2, timing, -1.0), milliseconds(3200));
    EXPECT_EQ(BackoffWait(10, timing, 1.0), milliseconds(60000));
    EXPECT_EQ(BackoffWait(1000, timing, 0.0), milliseconds(60000));
    // With both values set to 10 ms, attempt 1 doubles to 20 ms. Attempt 9, which would be 5120
    // ms, is held at 600 ms, sixty times retryAfterSecond.
    timing.firstWait = milliseconds(10);
    timing.retryAfterSecond = milliseconds(10);
    timing.jitter = 0;
    EXPECT_EQ(BackoffWait(1, timing, 1.0), milliseconds(20));
    EXPECT_EQ(BackoffWait(9, timing, 0.0), milliseconds(600));
}

}  // namespace
}  // namespace tarvolin::test
