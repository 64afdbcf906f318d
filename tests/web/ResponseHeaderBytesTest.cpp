// Response headers are bytes in whatever encoding the server chose: a CR LF ends a line whatever
// precedes it, and nothing of a response reaches a line we send with a CR or LF in it.

#include <gtest/gtest.h>

#include "RawServer.h"
#include "WebTestSupport.h"
#include "web/HttpSession.h"

namespace tarvolin::test {
namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // 中 in UTF-8: three bytes, an odd count

// Fails if any request line or header line the session sent holds a CR or LF, or if any sent line
// starts with X-Injected, a name that only a response ever carried.
void ExpectNoBreakInsideALine(const std::vector<RawRequest>& requests) {
    for (const RawRequest& request : requests) {
        EXPECT_EQ(request.requestLine.find_first_of("\r\n"), std::string::npos) << request.requestLine;
        for (const std::string& line : request.headerLines) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
            EXPECT_FALSE(line.starts_with("X-Injected")) << line;
        }
    }
}

// The non-ASCII Location ends at its own line and must not swallow the Set-Cookie line after it.
// The redirect goes to the percent-encoded path, and the cookie is both merged and sent on the
// second request.
TEST(ResponseHeaderBytes, LocationEndsAtItsLineAndTheNextLineIsMerged) {
    RawServer server([](const RawRequest& request, RawExchange& exchange) {
        if (request.requestLine.starts_with("GET /start ")) {
            exchange.Write(
                RawServer::Response("302 Found", {"Location: /" + kZhong, "Set-Cookie: sid=1"}, "moved"));
        } else {
            exchange.Write(RawServer::Response("200 OK", {}, "landed"));
        }
    });
    HttpSession session;
    ASSERT_TRUE(session.Get(T(server.Url("/start"))));
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "landed");
    EXPECT_EQ(S(session.CurrentUrl()), server.Url("/" + kZhong));
    // The jar text starts and ends with a separator around each stored pair.
    EXPECT_EQ(S(session.CookieJar()), "; sid=1; ");

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, "GET /%E4%B8%AD HTTP/1.1");
    EXPECT_EQ(requests[1].Header("Cookie"), "sid=1");
    ExpectNoBreakInsideALine(requests);
}

// The cookie value with three UTF-8 bytes ends at its own line. The X-Injected line after it stays
// a separate header and never reaches the jar or the Cookie sent to /second.
TEST(ResponseHeaderBytes, SetCookieEndsAtItsLineSoNoHeaderIsInjected) {
    RawServer server([](const RawRequest&, RawExchange& exchange) {
        exchange.Write(
            RawServer::Response("200 OK", {"Set-Cookie: a=" + kZhong, "X-Injected: 1; path=/"}, "ok"));
    });
    HttpSession session;
    ASSERT_TRUE(session.Get(T(server.Url("/first"))));
    EXPECT_EQ(S(session.CookieJar()), "; a=" + kZhong + "; ");
    ASSERT_TRUE(session.Get(T(server.Url("/second"))));

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Cookie"), "a=" + kZhong);
    ExpectNoBreakInsideALine(requests);
}

// Lookup ignores the case of the name and returns the raw UTF-8 bytes. The following header keeps
// its own value.
TEST(ResponseHeaderBytes, HeaderValuesEndAtTheirLine) {
    RawServer server([](const RawRequest&, RawExchange& exchange) {
        exchange.Write(RawServer::Response("200 OK", {"X-Name: " + kZhong, "X-Next: 2"}, "ok"));
    });
    HttpSession session;
    ASSERT_TRUE(session.Get(T(server.Url("/h"))));
    EXPECT_EQ(S(session.GetResponseHeader(T("x-name"))), kZhong);
    EXPECT_EQ(S(session.GetResponseHeader(T("X-Next"))), "2");
}

// A CR not followed by LF becomes a space in the stored headers. X-A's value therefore runs on and
// includes Set-Cookie: b=2, which is not a header of its own.
TEST(ResponseHeaderBytes, ALoneCrInsideALineBecomesASpace) {
    RawServer server([](const RawRequest&, RawExchange& exchange) {
        exchange.Write("HTTP/1.1 200 OK\r\nX-A: 1\rSet-Cookie: b=2\r\nContent-Length: 2\r\n\r\nok");
    });
    HttpSession session;
    ASSERT_TRUE(session.Get(T(server.Url("/cr"))));
    EXPECT_EQ(S(session.RawHeaders()),
              "HTTP/1.1 200 OK\r\nX-A: 1 Set-Cookie: b=2\r\nContent-Length: 2\r\n\r\n");
    EXPECT_EQ(S(session.GetResponseHeader(T("X-A"))), "1 Set-Cookie: b=2");
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "ok");
}

}  // namespace
}  // namespace tarvolin::test
