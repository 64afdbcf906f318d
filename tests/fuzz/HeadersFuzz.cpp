// The response-header handling of HttpSession over raw header bytes: the Set-Cookie lines merged
// into the cookie jar, the Cookie line made from it, the redirect target of the Location line, and
// the wait a Retry-After line asks for.
// Response headers are bytes in any encoding, so nothing a server sends may run past its line into
// the jar, the Cookie line or the next request line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "web/CookieJar.h"
#include "web/Location.h"
#include "web/RetryRules.h"
#include "web/UrlSplit.h"

namespace tarvolin::fuzz {
namespace {

// A line break or a zero byte: neither may reach a cookie or a URL.
bool HasLineBreakOrZero(std::string_view bytes) {
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The jar is "; " followed by name=value and "; " for every cookie; no pair holds ";", CR or LF.
std::vector<std::string_view> PairsOfJar(std::string_view jar) {
    FUZZ_CHECK(jar.starts_with("; "));
    std::vector<std::string_view> pairs;
    for (std::size_t at = 2; at < jar.size();) {
        const std::size_t semicolon = jar.find(';', at);
        FUZZ_CHECK(semicolon != std::string_view::npos && semicolon + 1 < jar.size() &&
                   jar[semicolon + 1] == ' ');
        const std::string_view pair = jar.substr(at, semicolon - at);
        FUZZ_CHECK(pair.find('=') != std::string_view::npos && !HasLineBreakOrZero(pair));
        pairs.push_back(pair);
        at = semicolon + 2;
    }
    return pairs;
}

// Every line of the block, as a server's lines end: at CR or LF.
std::vector<std::string_view> LinesOf(std::string_view block) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= block.size();) {
        const std::size_t end = std::min(block.find_first_of("\r\n", at), block.size());
        lines.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool WithinALine(const std::vector<std::string_view>& lines, std::string_view piece) {
    for (const std::string_view line : lines) {
        if (line.find(piece) != std::string_view::npos) return true;
    }
    return false;
}

void CheckCookies(const Text& jarBefore, const Text& rawHeaders) {
    Text jar = jarBefore;
    MergeSetCookies(jar, rawHeaders);
    const std::vector<std::string_view> pairs = PairsOfJar(jar.view());
    const std::vector<std::string_view> lines = LinesOf(rawHeaders.view());
    const std::vector<std::string_view> old = PairsOfJar(jarBefore.view());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string_view pair = pairs[i];
        const std::string_view name = pair.substr(0, pair.find('='));
        // A pair that the merge made lies wholly within one line of the response.
        if (std::find(old.begin(), old.end(), pair) == old.end()) FUZZ_CHECK(WithinALine(lines, pair));
        // Names stay unique, and each cookie reads back as it stands.
        for (std::size_t k = i + 1; k < pairs.size(); ++k)
            FUZZ_CHECK(pairs[k].substr(0, pairs[k].find('=')) != name);
        FUZZ_CHECK(CookieFromJar(jar, Text::FromBytes(name), true).view() == pair);
    }
    // The Cookie line we would send, and the jar made again from it.
    const Text cookieLine = CookieListOfJar(jar);
    FUZZ_CHECK(!HasLineBreakOrZero(cookieLine.view()));
    FUZZ_CHECK(cookieLine.empty() == pairs.empty());
    FUZZ_CHECK(JarFromCookieList(cookieLine) == jar);
}

void CheckLocation(const Text& rawHeaders, bool secure) {
    const Text scheme = Text::FromBytes(secure ? "https://" : "http://");
    const Text host = Text::FromBytes("127.0.0.1");
    const int port = secure ? 8443 : 8418;
    const Text currentUrl =
        scheme + host + Text::FromBytes(secure ? ":8443/search/list.html" : ":8418/search/list.html");
    const Text location = ResolveLocation(rawHeaders, scheme, host, port, currentUrl);
    if (location.empty()) return;
    FUZZ_CHECK(!HasLineBreakOrZero(location.view()));
    const std::string_view head = location.view().substr(0, 8);
    std::string lower(head);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    FUZZ_CHECK(lower.starts_with("http://") || lower.starts_with("https://"));
    // What the next request would be made of.
    const std::optional<UrlParts> parts = SplitUrl(location);
    FUZZ_CHECK(parts.has_value());
    FUZZ_CHECK(!HasLineBreakOrZero(parts->host.view()) && !HasLineBreakOrZero(parts->path.view()));
    FUZZ_CHECK(parts->path.view().starts_with("/"));
}

// A time as IMF-fixdate, the form a server should send.
std::string FixDate(std::chrono::sys_seconds when) {
    using namespace std::chrono;
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_days day = floor<days>(when);
    const year_month_day date(day);
    const long long s = duration_cast<seconds>(when - day).count();
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02lld:%02lld:%02lld GMT",
                  kDays[weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()), s / 3600,
                  s / 60 % 60, s % 60);
    return text;
}

// Every Retry-After line (any letter case) asks for no wait, a wait of whole seconds, or nothing
// that reads; a date that reads is one that exists and reads back the same in the fixed form.
void CheckRetryAfter(const Text& rawHeaders) {
    using namespace std::chrono;
    const sys_seconds now = sys_days(year(2026) / 1 / 1);
    for (const std::string_view line : LinesOf(rawHeaders.view())) {
        if (Lower(line.substr(0, 12)) != "retry-after:") continue;
        const std::string_view value = line.substr(12);
        const std::optional<seconds> wait = RetryAfterWait(value, now);
        if (wait) FUZZ_CHECK(wait->count() >= 0);
        const std::optional<sys_seconds> date = ParseHttpDate(value);
        if (!date) continue;
        FUZZ_CHECK(wait.has_value());
        FUZZ_CHECK(*wait == (*date <= now ? seconds(0) : *date - now));
        FUZZ_CHECK(ParseHttpDate(FixDate(*date)) == date);
    }
}

}  // namespace
}  // namespace tarvolin::fuzz

// The header lines of a response (after its status line); from the back, the jar the response
// meets and whether the request was https.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    static const char* const kJars[] = {"; ", "; sid=1; ", "; a=1; b=x y; c=; "};
    Input input(data, size);
    const Text jar = Text::FromBytes(kJars[input.Number(0, 2)]);
    const bool secure = input.Flag();
    // As the header store holds a response: up to its first zero byte.
    const Text rawHeaders =
        Text::FromBytes("HTTP/1.1 302 Found\r\n" + std::string(input.Rest()) + "\r\n\r\n");
    CheckCookies(jar, rawHeaders);
    CheckLocation(rawHeaders, secure);
    CheckRetryAfter(rawHeaders);
    return 0;
}
