/*
 * Decides whether a failed HTTP exchange is worth retrying and how long to wait before the next
 * try. IsTransient judges an error status by the status alone and any other exchange by its
 * network failure kind. RetryAfterWait takes the Retry-After value as delta-seconds when it is all
 * digits, otherwise as an HTTP date through ParseHttpDate. ParseHttpDate splits the text into
 * words, picks one of the three date forms by word count and word shape, and builds the instant
 * through DateAt, which rejects impossible calendar days. BackoffWait doubles a first wait per
 * retry, spreads it by jitter and caps it.
 */
#include "web/RetryRules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "web/HeaderBytes.h"

namespace tarvolin {

namespace {

using namespace std::chrono;

// Searched in a straight line by IsTransientStatus; any status not listed here counts as lasting.
constexpr std::array<int, 6> kTransientStatuses = {408, 429, 500, 502, 503, 504};

// MonthOf maps a name to its index plus one, so "Jan" gives 1 and "Dec" gives 12; the match is
// case-sensitive.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The day names only decide which date form is meant; the parsed weekday is never compared with
// the date itself.
constexpr std::array<std::string_view, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};

// Digits only, at most maxDigits of them.
std::optional<long long> Number(std::string_view text, std::size_t maxDigits) {
    // Empty text gives nothing rather than 0, and the digit limit keeps the value far inside long
    // long: 12 digits is the most any caller asks for.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        // No sign is accepted, so "-5" gives nothing.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<unsigned> MonthOf(std::string_view name) {
    const auto it = std::find(kMonths.begin(), kMonths.end(), name);
    if (it == kMonths.end()) return std::nullopt;
    return static_cast<unsigned>(it - kMonths.begin() + 1);
}

// "HH:MM:SS"
std::optional<seconds> TimeOfDay(std::string_view text) {
    // Each field must be exactly two digits, so "8:49:37" (7 bytes) is refused.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto h = Number(text.substr(0, 2), 2);
    const auto m = Number(text.substr(3, 2), 2);
    const auto s = Number(text.substr(6, 2), 2);
    // Second 60 is allowed for a leap second. "08:49:37" gives 8·3600 + 49·60 + 37 = 31777
    // seconds.
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
    return hours(*h) + minutes(*m) + seconds(*s);
}

// Words split at blanks, commas and hyphens; the three forms then differ only in their order.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Splitting stops once 7 words are collected, so longer text fits neither the 6-word nor the
    // 5-word form and is refused.
    while (at < text.size() && words.size() <= 6) {
        // Runs of separators are skipped: "Sun Nov  6 08:49:37 1994" gives Sun, Nov, 6, 08:49:37,
        // 1994, and "06-Nov-94" gives three words.
        const std::size_t start = text.find_first_not_of(" ,-", at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(" ,-", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::optional<sys_seconds> DateAt(long long y, std::string_view monthName, long long d,
                                  std::string_view time) {
    const auto month = MonthOf(monthName);
    const auto clock = TimeOfDay(time);
    if (!month || !clock) return std::nullopt;
    const year_month_day date{year(static_cast<int>(y)), std::chrono::month(*month),
                              day(static_cast<unsigned>(d))};
    // ok() rejects days such as 31 Nov, 29 Feb of a non-leap year and day 0, all of which the
    // two-digit parse lets through.
    if (!date.ok()) return std::nullopt;
    return sys_seconds(sys_days(date)) + *clock;
}

}  // namespace

bool IsTransientStatus(int status) {
    return std::find(kTransientStatuses.begin(), kTransientStatuses.end(), status) !=
           kTransientStatuses.end();
}

// Any status of 400 or more ignores the failure kind: 404 with a time-out is not transient. Below
// 400, only the failure decides, so 200 with a closed connection is.
bool IsTransient(int status, platform::InetFailure failure) {
    using platform::InetFailure;
    // An error status says what the server meant, however its body arrived.
    if (status >= 400) return IsTransientStatus(status);
    switch (failure) {
        case InetFailure::kConnect:
        case InetFailure::kClosed:
        case InetFailure::kTimeout:
            return true;
        case InetFailure::kNone:
        case InetFailure::kDeadline:
        case InetFailure::kOther:
            return false;
    }
    // Reached only for a failure value outside the listed enumerators.
    return false;
}

std::optional<sys_seconds> ParseHttpDate(std::string_view text) {
    const std::vector<std::string_view> w = Words(headerbytes::TrimBlanks(text));
    // "Sun, 06 Nov 1994 08:49:37 GMT" and "Sunday, 06-Nov-94 08:49:37 GMT"
    if (w.size() == 6 && w[5] == "GMT" && w[1].size() <= 2) {
        // The day name and the year width must agree: a short day with a 4-digit year, or a long
        // day with a 2-digit year. "Sun, 06-Nov-94" fits neither.
        const bool fixdate = OneOf(kShortDays, w[0]) && w[3].size() == 4;
        const bool rfc850 = OneOf(kLongDays, w[0]) && w[3].size() == 2;
        const auto d = Number(w[1], 2);
        auto y = Number(w[3], 4);
        if (!(fixdate || rfc850) || !d || !y) return std::nullopt;
        // Two-digit years pivot at 70: 94 becomes 1994, 69 becomes 2069.
        if (rfc850) *y += *y < 70 ? 2000 : 1900;
        return DateAt(*y, w[2], *d, w[4]);
    }
    // "Sun Nov  6 08:49:37 1994"
    if (w.size() == 5 && OneOf(kShortDays, w[0]) && w[4].size() == 4) {
        const auto d = Number(w[2], 2);
        const auto y = Number(w[4], 4);
        if (!d || !y) return std::nullopt;
        return DateAt(*y, w[1], *d, w[3]);
    }
    return std::nullopt;
}

std::optional<seconds> RetryAfterWait(std::string_view value, sys_seconds now) {
    value = headerbytes::TrimBlanks(value);
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
        // Past any cap anyone would set; too many digits reads as a very long wait, not as none.
        const auto n = Number(value, 12);
        return seconds(n ? *n : std::numeric_limits<int>::max());
    }
    const auto date = ParseHttpDate(value);
    if (!date) return std::nullopt;
    // A date at or before now asks for no wait rather than a negative one.
    if (*date <= now) return seconds(0);
    return *date - now;
}

std::chrono::milliseconds BackoffWait(int retry, const RetryTiming& timing, double spread) {
    using Ms = std::chrono::duration<double, std::milli>;
    // With the defaults this is 1000 ms × 60 = 60000 ms.
    const Ms longest = timing.retryAfterSecond * timing.maxWaitSeconds;
    Ms wait = timing.firstWait;
    // Doubling stops once the cap is reached, so a large retry number cannot overflow: retry 0
    // waits 1000 ms, retry 3 waits 8000 ms, and a negative retry waits firstWait.
    for (int i = 0; i < retry && wait < longest; ++i)
        wait *= 2;
    // Spread and jitter are clamped first. Retry 3 with spread −1 and jitter 0.2 gives 8000 × 0.8
    // = 6400 ms.
    wait *= 1.0 + std::clamp(spread, -1.0, 1.0) * std::clamp(timing.jitter, 0.0, 1.0);
    // The cap applies after the spread, so a spread wait never exceeds the longest wait. The cast
    // truncates fractional milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::min(wait, longest));
}

}  // namespace tarvolin
