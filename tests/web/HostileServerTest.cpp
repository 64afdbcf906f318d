// Servers that misbehave on purpose, met through FetchPage as the crawl meets them. Every fetch
// must come back, soon since the time-outs and the request deadline are short here, with what a
// caller should get: no page, the bytes that came, or a body cut at the cap.

#include <gtest/gtest.h>

#include <future>

#include "RawServer.h"
#include "WebTestSupport.h"
#include "platform/ThreadControl.h"
#include "web/FetchPage.h"
#include "web/FetchSettings.h"

namespace tarvolin::test {
namespace {

using namespace std::chrono_literals;

constexpr int kIdleMs = 400;
constexpr int kDeadlineMs = 1200;
constexpr std::chrono::milliseconds kDrip = 150ms;  // well inside the idle time-out
// A fetch not back by then hangs: the settings above end every case long before, also the 64 MiB
// body on an instrumented build of a busy machine.
constexpr std::chrono::milliseconds kHung = 60s;

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateSharedSession();
        SharedSession()->SetTimeouts(kIdleMs, kIdleMs, kIdleMs);
        SharedSession()->SetRequestDeadline(kDeadlineMs);
        // One exchange per fetch: what is tried again is tested on its own.
        SetFetchRetries(0);
    }
    void TearDown() override {
        SetFetchRetries(kDefaultRetries);
        DestroySharedSession();
    }

    // FetchPage on a thread of its own, so that a hung fetch fails the test instead of holding it.
    static Text Fetch(const std::string& url) {
        auto page = std::make_shared<Text>();
        auto thread = platform::ControlledThread::Start([page, url] { *page = FetchPage(T(url)); });
        if (!thread->Join(kHung)) {
            ADD_FAILURE() << "the fetch of " << url << " did not come back";
            thread->Control().RequestStop();
            thread->Join(5s);
        }
        return *page;
    }
};

const std::string kHead200 = "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n";

void DripAll(RawExchange& exchange, const std::string& bytes) {
    for (char byte : bytes) {
        if (!exchange.Write(std::string(1, byte)) || !exchange.Hold(kDrip)) return;
    }
}

struct HostileCase {
    const char* name;
    RawServer::Handler handler;
    Text page;
    std::size_t requests;
};

TEST_F(HostileServerTest, EveryFetchComesBackWithWhatACallerShouldGet) {
    const HostileCase cases[] = {
        {"stall after the headers",
         [](const RawRequest&, RawExchange& x) {
             x.Write(kHead200);
             x.Hold(60s);
         },
         Text(), 1},
        {"stall in the middle of the body",
         [](const RawRequest&, RawExchange& x) {
             x.Write(kHead200 + std::string(100, 'a'));
             x.Hold(60s);
         },
         T(std::string(100, 'a')), 1},
        {"header lines one at a time, for ever",
         [](const RawRequest&, RawExchange& x) {
             x.Write("HTTP/1.1 200 OK\r\n");
             while (x.Write("X-Slow: 1\r\n") && x.Hold(kDrip)) {
             }
         },
         Text(), 1},
        {"headers that never end",
         [](const RawRequest&, RawExchange& x) {
             x.Write("HTTP/1.1 200 OK\r\n");
             while (x.Write("X-Pad: " + std::string(1000, 'p') + "\r\n")) {
             }
         },
         Text(), 1},
        {"Content-Length past the body, then close",
         [](const RawRequest&, RawExchange& x) {
             x.Write(kHead200 + std::string(40, 'x'));
             x.Close();
         },
         T(std::string(40, 'x')), 1},
        {"malformed chunked data",
         [](const RawRequest&, RawExchange& x) {
             x.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n");
             x.Hold(60s);
         },
         T("hello"), 1},
        {"a zero byte in the body",
         [](const RawRequest&, RawExchange& x) {
             x.Write(RawServer::Response("200 OK", {}, std::string("ab\0cd", 5)));
         },
         T("ab"), 1},
        {"invalid UTF-8",
         [](const RawRequest&, RawExchange& x) {
             x.Write(RawServer::Response("200 OK", {}, "中\xFF文\xE4\xB8"));
         },
         "中?文?"_t, 1},
        {"a redirect loop",
         [](const RawRequest& q, RawExchange& x) {
             const bool ping = q.requestLine.starts_with("GET /ping ");
             x.Write(
                 RawServer::Response("302 Found", {ping ? "Location: /pong" : "Location: /ping"}, "moved"));
         },
         T("moved"), 1 + kMaxRedirects},
        {"a redirect to a file",
         [](const RawRequest&, RawExchange& x) {
             x.Write(RawServer::Response("302 Found", {"Location: file:///etc/passwd"}, "moved"));
         },
         T("moved"), 1},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.handler);
        EXPECT_EQ(Fetch(server.Url("/ping")), c.page);
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

TEST_F(HostileServerTest, ABodyDrippedForEverEndsAtTheDeadlineWithTheBytesSoFar) {
    RawServer server([](const RawRequest&, RawExchange& x) {
        x.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        DripAll(x, std::string(100000, 'x'));
    });
    const Text page = Fetch(server.Url("/drip"));
    EXPECT_FALSE(page.empty());
    EXPECT_LT(page.length(), 100);
    EXPECT_EQ(page.view().find_first_not_of('x'), std::string_view::npos);
}

TEST_F(HostileServerTest, ARedirectChainHasNoMoreTimeThanItsFirstRequest) {
    RawServer server([](const RawRequest& q, RawExchange& x) {
        x.Write("HTTP/1.1 302 Found\r\n");
        if (!x.Hold(2 * kDrip)) return;
        const std::string path = q.requestLine.substr(4, q.requestLine.find(' ', 4) - 4);
        x.Write("Location: " + path + "x\r\nContent-Length: 0\r\n\r\n");
    });
    // Each hop is quick enough for a deadline of its own; twenty of them are not.
    EXPECT_EQ(Fetch(server.Url("/slow")), Text());
    EXPECT_LT(server.Requests().size(), 1u + kMaxRedirects);
}

// Endless bodies, framed either way: each is cut at the cap, and its connection is closed at once
// rather than left open and unread; the next request goes out on a new one. The connection of a
// body read to its end is kept for the next request.
TEST_F(HostileServerTest, AnEndlessBodyIsCutAtTheCapAndItsConnectionClosed) {
    // The cap, not the deadline, must end these bodies, also on a slow (instrumented) build.
    SharedSession()->SetRequestDeadline(60000);
    // A body cut at the cap is no failure: it is never tried again.
    SetFetchRetries(kDefaultRetries);
    const std::string block(1 << 20, 'z');
    const std::pair<const char*, std::string> framings[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", block},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "100000\r\n" + block + "\r\n"},
    };
    for (const auto& [head, piece] : framings) {
        SCOPED_TRACE(head);
        std::promise<void> closed;
        RawServer server([&](const RawRequest& q, RawExchange& x) {
            if (q.requestLine.starts_with("GET /after ")) {
                x.Write(RawServer::Response("200 OK", {}, "after"));
                return;
            }
            x.Write(head);
            while (x.Write(piece)) {
            }
            closed.set_value();
        });
        EXPECT_EQ(S(Fetch(server.Url("/after"))), "after");
        const Text page = Fetch(server.Url("/endless"));
        EXPECT_EQ(page.length(), kMaxBodyBytes);
        EXPECT_EQ(page.view().find_first_not_of('z'), std::string_view::npos);
        EXPECT_EQ(closed.get_future().wait_for(60s), std::future_status::ready);

        EXPECT_EQ(S(Fetch(server.Url("/after"))), "after");
        const std::vector<RawRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].connection, 1);
        EXPECT_EQ(requests[2].connection, 2);
    }
}

}  // namespace
}  // namespace tarvolin::test
