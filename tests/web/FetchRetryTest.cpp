// FetchPage against servers that stumble once, or for good: what is tried again, how long it
// waits first, and what the caller is told.

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "RawServer.h"
#include "WebTestSupport.h"
#include "web/FetchPage.h"
#include "web/FetchSettings.h"

namespace tarvolin::test {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Short enough that the case holding for 3 s runs past the receive time-out set in SetUp.
constexpr int kIdleMs = 300;
const std::string kPage = "<p>ok</p>";

// With these settings a plain failure waits 10 ms and the wait then doubles (10, 20, 40 in the
// give-up test), while a Retry-After of N seconds becomes N × 7 ms, so 1 s gives 7 ms and 4 s
// gives 28 ms. Zero jitter keeps every wait exact enough to compare.
RetryTiming FastTiming() {
    RetryTiming timing;
    timing.firstWait = 10ms;
    timing.retryAfterSecond = 7ms;
    timing.jitter = 0;
    return timing;
}

// Formats a time as an HTTP date such as "Sun, 06 Nov 1994 08:49:37 GMT". The day count gives
// weekday and calendar date, and the rest of the day, cut to whole seconds, gives the clock time.
// c_encoding counts Sunday as 0 and months are 1-based, hence the minus one.
std::string HttpDate(system_clock::time_point when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_days day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(when - day));
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %d %02ld:%02ld:%02lld GMT",
                  kDays[weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text;
}

class FetchRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateSharedSession();
        SharedSession()->SetTimeouts(kIdleMs, kIdleMs, kIdleMs);
        SetFetchRetries(kDefaultRetries);
        SetRetryTiming(FastTiming());
        // Stands in for the pause: each period asked for is recorded rather than slept, so the
        // tests run fast and can check exact waits. The value of goOn_ answers whether the fetch
        // may go on.
        SetRetryWaiter([this](milliseconds period) {
            std::lock_guard lock(mutex_);
            waits_.push_back(period);
            return goOn_.load();
        });
    }
    // Puts back the default retry count, timing and waiter and drops the observer, so no later
    // test runs with this fixture's settings.
    void TearDown() override {
        SetRetryWaiter(nullptr);
        SetRetryTiming(RetryTiming());
        SetFetchRetries(kDefaultRetries);
        SetFetchObserver(nullptr);
        DestroySharedSession();
    }

    std::vector<milliseconds> Waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }

    std::mutex mutex_;
    std::vector<milliseconds> waits_;
    std::atomic<bool> goOn_{true};
};

// Answers the first request with the failure, every later one with the page.
RawServer::Handler FailOnce(std::function<void(RawExchange&)> failure) {
    // The tally is a shared atomic, so every copy of the returned handler and every connection
    // thread sees one count. Only the server's first request fails, whichever connection it
    // arrives on.
    auto count = std::make_shared<std::atomic<int>>(0);
    return [count, failure](const RawRequest&, RawExchange& x) {
        if (++*count == 1) return failure(x);
        x.Write(RawServer::Response("200 OK", {}, kPage));
    };
}

// This body is what the caller gets back when the fetch gives up on a status answer, as the
// give-up test checks.
void Status(RawExchange& x, const std::string& status, std::vector<std::string> headers = {}) {
    x.Write(RawServer::Response(status, headers, "<p>not now</p>"));
}

TEST_F(FetchRetryTest, EachTransientFailureIsTriedAgainAfterItsWait) {
    // Whole seconds, since HTTP dates carry no fractions. The server clock is an hour behind, so
    // the expected 28 ms (4 s × 7 ms) shows the Retry-After date is measured against the answer's
    // Date header.
    const system_clock::time_point serverNow = floor<seconds>(system_clock::now()) - 3600s;  // a skewed clock
    struct Case {
        const char* name;
        std::function<void(RawExchange&)> failure;
        milliseconds wait;
    };
    // Retry-After waits follow the 7 ms-per-second rule, and every other failure gets the 10 ms
    // first wait, including a 504 whose Retry-After cannot be read. The last three fail below
    // HTTP: no answer, 50 of 200 promised body bytes, or silence past the time-out.
    const Case cases[] = {
        {"503 with Retry-After in seconds",
         [](RawExchange& x) { Status(x, "503 Service Unavailable", {"Retry-After: 1"}); }, 7ms},
        {"429 with Retry-After as a date",
         [serverNow](RawExchange& x) {
             Status(x, "429 Too Many Requests",
                    {"Date: " + HttpDate(serverNow), "Retry-After: " + HttpDate(serverNow + 4s)});
         },
         28ms},
        {"500", [](RawExchange& x) { Status(x, "500 Internal Server Error"); }, 10ms},
        {"502", [](RawExchange& x) { Status(x, "502 Bad Gateway"); }, 10ms},
        {"504 with a Retry-After that does not read",
         [](RawExchange& x) { Status(x, "504 Gateway Timeout", {"Retry-After: soon"}); }, 10ms},
        {"408", [](RawExchange& x) { Status(x, "408 Request Timeout"); }, 10ms},
        {"closed before any answer", [](RawExchange& x) { x.Close(); }, 10ms},
        {"closed inside the body",
         [](RawExchange& x) {
             x.Write("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(50, 'a'));
             x.Close();
         },
         10ms},
        {"silent past the receive time-out", [](RawExchange& x) { x.Hold(3s); }, 10ms},
    };
    // A new server per case starts its request list and FailOnce tally at zero. The waits are
    // cleared by hand because one fixture spans the whole loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits_.clear();
        RawServer server(FailOnce(c.failure));
        EXPECT_EQ(S(FetchPage(T(server.Url("/company/1.html")))), kPage);
        const FetchReport report = LastFetchReport();
        EXPECT_EQ(report.status, 200);
        EXPECT_EQ(report.attempts, 2);
        EXPECT_EQ(report.failure, "");
        EXPECT_EQ(report.bytes, kPage.size());
        EXPECT_EQ(Waits(), std::vector<milliseconds>{c.wait});
        EXPECT_EQ(server.Requests().size(), 2u);
    }
}

TEST_F(FetchRetryTest, WhatIsNotTriedAgain) {
    struct Case {
        const char* name;
        RawServer::Handler handler;
        int status;
        bool failed;
    };
    // Final answers are never retried, and neither is a 403 with Retry-After. A 503 asking for 61
    // s and a reply that is not HTTP end at once as failures, the latter with status 0.
    const Case cases[] = {
        {"a page",
         [](const RawRequest&, RawExchange& x) { x.Write(RawServer::Response("200 OK", {}, kPage)); }, 200,
         false},
        {"404", [](const RawRequest&, RawExchange& x) { Status(x, "404 Not Found"); }, 404, false},
        {"410", [](const RawRequest&, RawExchange& x) { Status(x, "410 Gone"); }, 410, false},
        {"403 with Retry-After",
         [](const RawRequest&, RawExchange& x) { Status(x, "403 Forbidden", {"Retry-After: 1"}); }, 403,
         false},
        {"501", [](const RawRequest&, RawExchange& x) { Status(x, "501 Not Implemented"); }, 501, false},
        {"503 asking for longer than a minute",
         [](const RawRequest&, RawExchange& x) { Status(x, "503 Service Unavailable", {"Retry-After: 61"}); },
         503, true},
        {"an answer that is no HTTP", [](const RawRequest&, RawExchange& x) { x.Write("hello\r\n\r\n"); }, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits_.clear();
        RawServer server(c.handler);
        FetchPage(T(server.Url("/company/1.html")));
        const FetchReport report = LastFetchReport();
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.attempts, 1);
        EXPECT_EQ(!report.failure.empty(), c.failed) << report.failure;
        EXPECT_TRUE(Waits().empty());
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

// A wait longer than allowed is not taken, and the failure text names the seconds asked for.
TEST_F(FetchRetryTest, ALongRetryAfterIsToldAsTheReason) {
    RawServer server(
        [](const RawRequest&, RawExchange& x) { Status(x, "429 Too Many Requests", {"Retry-After: 3600"}); });
    FetchPage(T(server.Url("/")));
    EXPECT_NE(LastFetchReport().failure.find("3600"), std::string::npos) << LastFetchReport().failure;
}

// With the default retry count there are four attempts and three doubling waits. Then the last
// answer's body and status are returned rather than nothing.
TEST_F(FetchRetryTest, GivesUpAfterTheRetriesWithTheLastAnswer) {
    RawServer server([](const RawRequest&, RawExchange& x) { Status(x, "503 Service Unavailable"); });
    EXPECT_EQ(S(FetchPage(T(server.Url("/")))), "<p>not now</p>");
    EXPECT_EQ(LastFetchReport().status, 503);
    EXPECT_EQ(LastFetchReport().attempts, 4);
    EXPECT_EQ(Waits(), (std::vector<milliseconds>{10ms, 20ms, 40ms}));
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(FetchRetryTest, NoServerAtAllIsAFailureAfterTheRetries) {
    // Binding a server and destroying it leaves a port with nothing listening, so each connection
    // attempt fails.
    int port = 0;
    {
        RawServer gone([](const RawRequest&, RawExchange&) {});
        port = gone.Port();
    }
    EXPECT_EQ(FetchPage(T("http://127.0.0.1:" + std::to_string(port) + "/")), Text());
    EXPECT_EQ(LastFetchReport().status, 0);
    EXPECT_EQ(LastFetchReport().attempts, 4);
    EXPECT_NE(LastFetchReport().failure, "");
    EXPECT_NE(LastFetchFailure(), "");
    // Here unreachable is set because no connection was ever made, unlike the next test.
    EXPECT_TRUE(LastFetchFailureInFull().unreachable);
}

// A connection that was made and then failed is not a server that cannot be reached (with a proxy,
// it is the proxy that answered).
TEST_F(FetchRetryTest, AConnectionMadeAndDroppedIsNotUnreachable) {
    SetFetchRetries(0);
    RawServer server([](const RawRequest&, RawExchange& x) { x.Close(); });
    EXPECT_EQ(FetchPage(T(server.Url("/"))), Text());
    EXPECT_NE(LastFetchFailureInFull().reason, "");
    EXPECT_FALSE(LastFetchFailureInFull().unreachable);
}

TEST_F(FetchRetryTest, RetriesOffMeansOneExchange) {
    SetFetchRetries(0);
    RawServer server(
        [](const RawRequest&, RawExchange& x) { Status(x, "503 Service Unavailable", {"Retry-After: 1"}); });
    FetchPage(T(server.Url("/")));
    EXPECT_EQ(LastFetchReport().attempts, 1);
    EXPECT_TRUE(Waits().empty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(FetchRetryTest, AWaitThatSaysStopEndsTheFetch) {
    // The waiter answers false at the first pause. The fetch therefore stops after one attempt and
    // still reports that attempt's 503.
    goOn_ = false;
    RawServer server([](const RawRequest&, RawExchange& x) { Status(x, "503 Service Unavailable"); });
    FetchPage(T(server.Url("/")));
    EXPECT_EQ(LastFetchReport().attempts, 1);
    EXPECT_EQ(LastFetchReport().status, 503);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(FetchRetryTest, TheRetryIsTheSameRequest) {
    RawServer server(FailOnce([](RawExchange& x) { Status(x, "503 Service Unavailable"); }));
    // The query string is part of the request line compared below. A retry must repeat that line
    // and every header exactly.
    FetchPage(T(server.Url("/company/1.html?x=1")));
    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, requests[0].requestLine);
    EXPECT_EQ(requests[1].headerLines, requests[0].headerLines);
}

// The observer hears once per FetchPage call, not once per attempt. The FailOnce tally belongs to
// the server, so /a fails and then succeeds (2 attempts), while /b succeeds at once (1 attempt).
TEST_F(FetchRetryTest, TheObserverHearsOfEveryFetch) {
    std::vector<std::pair<std::string, FetchReport>> heard;
    SetFetchObserver(
        [&](const std::string& url, const FetchReport& report) { heard.emplace_back(url, report); });
    RawServer server(FailOnce([](RawExchange& x) { Status(x, "500 Internal Server Error"); }));
    FetchPage(T(server.Url("/a")));
    FetchPage(T(server.Url("/b")));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, server.Url("/a"));
    EXPECT_EQ(heard[0].second.attempts, 2);
    EXPECT_EQ(heard[0].second.status, 200);
    EXPECT_EQ(heard[0].second.bytes, kPage.size());
    EXPECT_EQ(heard[1].second.attempts, 1);
}

}  // namespace
}  // namespace tarvolin::test
