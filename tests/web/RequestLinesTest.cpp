// What goes out on the wire, line by line, recorded by a byte-exact server.

#include <gtest/gtest.h>

#include "RawServer.h"
#include "WebTestSupport.h"
#include "web/HttpSession.h"

namespace tarvolin::test {
namespace {

using Lines = std::vector<std::string>;

// Every request gets a plain-text "ok", so these tests look only at what the session sent.
void AnswerOk(const RawRequest&, RawExchange& exchange) {
    exchange.Write(RawServer::Response("200 OK", {"Content-Type: text/plain"}, "ok"));
}

// The expected Host line: the loopback address and the server's port.
std::string HostLine(const RawServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.Port());
}

// The User-Agent line sent when the caller sets none. It is also sent when defaults are off.
const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// After Host, the default headers follow in a fixed order, and Referer is the request's own URL.
// Cookies set through SetCookies go out last as a single line, and all three requests share one
// connection.
TEST(RequestLines, DefaultGetCarriesTheSixDefaultsInOrderOnOneConnection) {
    RawServer server(AnswerOk);
    HttpSession session;
    const std::string url = server.Url("/page?q=1");
    ASSERT_TRUE(session.Get(T(url)));
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "ok");
    // The flag value is compared as a whole. The header block is back to a bare CRLF once the
    // request has gone out.
    EXPECT_EQ(session.RequestFlags(), 0x84283000u);
    EXPECT_EQ(S(session.HeaderBlock()), "\r\n");

    // Cookies set between requests go out with the next one.
    session.SetCookies(T("a=1; b=2"));
    const std::string second = server.Url("/next");
    ASSERT_TRUE(session.Get(T(second)));
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "ok");
    ASSERT_TRUE(session.Get(T(url)));
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "ok");

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].requestLine, "GET /page?q=1 HTTP/1.1");
    // An empty jar sends no Cookie line.
    EXPECT_EQ(requests[0].headerLines,
              (Lines{HostLine(server), "Accept: */*", "Referer: " + url, "Accept-Language: zh-cn", kAgentLine,
                     "Connection: Keep-Alive"}));
    EXPECT_EQ(requests[1].requestLine, "GET /next HTTP/1.1");
    EXPECT_EQ(requests[1].headerLines,
              (Lines{HostLine(server), "Accept: */*", "Referer: " + second, "Accept-Language: zh-cn",
                     kAgentLine, "Connection: Keep-Alive", "Cookie: a=1; b=2"}));
    // Kept alive: every request went over the first connection.
    EXPECT_EQ(requests[2].connection, 1);
    EXPECT_EQ(server.Connections(), 1);
}

// Caller headers go right after Host, ahead of the defaults. A name matching a default replaces
// that default regardless of case, and the caller's spelling is kept. A trailing colon on a name
// is dropped, an empty value gives a bare "X-Empty:", and RemoveHeader drops a default for that
// request.
TEST(RequestLines, CallerHeadersComeFirstAndReplaceOrSuppressDefaultsForOneRequest) {
    RawServer server(AnswerOk);
    HttpSession session;
    const std::string url = server.Url("/h");
    session.AddHeader(T("User-Agent"), T("Custom/1"));
    session.AddHeader(T("accept-LANGUAGE:"), T("en"));
    session.AddHeader(T("X-Trace"), T("7"));
    session.AddHeader(T("X-Empty"), Text());
    session.RemoveHeader(T("Accept"));
    session.RemoveHeader(T("Referer:"));
    ASSERT_TRUE(session.Get(T(url)));
    ASSERT_TRUE(session.Get(T(url)));

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headerLines, (Lines{HostLine(server), "User-Agent: Custom/1", "accept-LANGUAGE: en",
                                              "X-Trace: 7", "X-Empty:", "Connection: Keep-Alive"}));
    // Stored headers and suppressions apply to the next request only.
    EXPECT_EQ(requests[1].headerLines,
              (Lines{HostLine(server), "Accept: */*", "Referer: " + url, "Accept-Language: zh-cn", kAgentLine,
                     "Connection: Keep-Alive"}));
}

// A POST adds the form Content-Type before Connection, and Content-Length after it. The length
// counts bytes: 7 for a=1&b=2.
TEST(RequestLines, PostCarriesContentTypeAndLengthAndTheBody) {
    RawServer server(AnswerOk);
    HttpSession session;
    const std::string url = server.Url("/form");
    ASSERT_TRUE(session.Post(T(url), T("a=1&b=2")));
    EXPECT_TRUE(session.IsPost());
    // The Bytes body carries its zero byte unchanged, so three bytes reach the server and the body
    // is not cut at the zero.
    ASSERT_TRUE(session.Post(T(url), Text(), Bytes(std::string("x\0y", 3))));

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "POST /form HTTP/1.1");
    EXPECT_EQ(requests[0].headerLines,
              (Lines{HostLine(server), "Accept: */*", "Referer: " + url, "Accept-Language: zh-cn", kAgentLine,
                     "Content-Type: application/x-www-form-urlencoded", "Connection: Keep-Alive",
                     "Content-Length: 7"}));
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    EXPECT_EQ(requests[1].body, std::string("x\0y", 3));
}

// A CR or LF inside a header value cannot carry across a line on the wire. No recorded line holds
// either character, and X-Note reads back as just a, the bytes before the first break.
TEST(RequestLines, ALoneCrOrLfInAHeaderEndsItsLineOnTheWire) {
    RawServer server(AnswerOk);
    HttpSession session;
    session.AddHeader(T("X-Note"), T("a\rb: 1\nc: 2"));
    ASSERT_TRUE(session.Get(T(server.Url("/n"))));
    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    for (const std::string& line : requests[0].headerLines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(requests[0].Header("X-Note"), "a");
}

// With defaults off, the Referer stays empty and only Host and User-Agent are sent. After
// Reinitialize with an agent string, that string becomes the User-Agent, including on a HEAD
// request.
TEST(RequestLines, WithoutDefaultsOnlyTheLibraryAgentIsAdded) {
    RawServer server(AnswerOk);
    HttpSession session;
    session.SetDefaultHeadersEnabled(false);
    ASSERT_TRUE(session.Get(T(server.Url("/a"))));
    EXPECT_TRUE(session.Referer().empty());
    session.Reinitialize(T("Agent/2"));
    session.SetDefaultHeadersEnabled(false);
    ASSERT_TRUE(session.Head(T(server.Url("/b"))));

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headerLines, (Lines{HostLine(server), kAgentLine}));
    EXPECT_EQ(requests[1].requestLine, "HEAD /b HTTP/1.1");
    EXPECT_EQ(requests[1].headerLines, (Lines{HostLine(server), "User-Agent: Agent/2"}));
}

// OpenRequest trims and upper-cases the verb, so "  delete " goes out as DELETE. The path and
// query go out exactly as given, with dot segments and percent escapes left alone. Send with empty
// bytes issues the request.
TEST(RequestLines, VerbIsTrimmedAndUpperCasedAndPathSentAsGiven) {
    RawServer server(AnswerOk);
    HttpSession session;
    ASSERT_TRUE(session.OpenRequest(T("  delete "), T(server.Url("/a/../b/./c?x=%41&y=a:b"))));
    ASSERT_TRUE(session.Send(Bytes()));
    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "DELETE /a/../b/./c?x=%41&y=a:b HTTP/1.1");
}

// Through a proxy, the request line carries the absolute URL. Credentials set after OpenRequest
// but before Send still produce a Basic Proxy-Authorization line. An empty address then returns
// the session to direct connections.
TEST(RequestLines, ProxyGetsTheAbsoluteUrlAndCredentials) {
    RawServer proxy(AnswerOk);
    HttpSession session;
    const Text proxyAddress = T("127.0.0.1:" + std::to_string(proxy.Port()));
    session.SetProxy(proxyAddress);
    ASSERT_TRUE(session.OpenRequest(T("GET"), T("http://directory.invalid/list?p=2")));
    session.SetProxy(proxyAddress, T("user"), T("secret"));
    ASSERT_TRUE(session.Send(Bytes()));
    EXPECT_EQ(S(session.ReadBodyRaw(0)), "ok");

    const std::vector<RawRequest> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request line is checked as a prefix and a suffix only, so any form of the host between
    // them passes.
    EXPECT_TRUE(requests[0].requestLine.starts_with("GET http://directory.invalid"));
    EXPECT_TRUE(requests[0].requestLine.ends_with("/list?p=2 HTTP/1.1"));
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpzZWNyZXQ=");

    // Back to direct: the proxy sees nothing more.
    RawServer direct(AnswerOk);
    session.SetProxy(Text());
    ASSERT_TRUE(session.Get(T(direct.Url("/d"))));
    EXPECT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(direct.Requests().size(), 1u);
}

}  // namespace
}  // namespace tarvolin::test
