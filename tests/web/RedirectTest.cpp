/*
 * Drives HttpSession against a local httplib server whose routes answer with 302 redirects of many
 * shapes, and checks where the session ends up, what each hop sends, and when following stops.
 * SetUp registers the routes and then starts the server, so each test begins with a running server
 * and a fresh session. Requests reads how many requests the server has recorded so far; tests
 * compare it before and after a call to learn how many hops were taken. Every redirect carries the
 * body "moved", so reading that body shows the session stopped on a redirect instead of following
 * it.
 */
#include <gtest/gtest.h>

#include "WebTestSupport.h"
#include "web/HttpSession.h"

namespace tarvolin::test {
namespace {

// Location is set exactly as given, so absolute, root-relative, relative, scheme-relative and
// foreign forms all reach the session unchanged.
void Redirect(httplib::Response& response, const std::string& location) {
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("moved", "text/plain");
}

class RedirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        httplib::Server& routes = server_.Routes();
        // Capturing this lets the handler build the absolute form of the target through the
        // fixture's Url.
        routes.Get("/abs",
                   [this](const httplib::Request&, httplib::Response& r) { Redirect(r, Url("/target")); });
        routes.Get("/root", [](const httplib::Request&, httplib::Response& r) { Redirect(r, "/target"); });
        // A relative Location with no leading slash resolves against the directory of /dir/rel, so
        // the next hop must land on /dir/target.
        routes.Get("/dir/rel", [](const httplib::Request&, httplib::Response& r) { Redirect(r, "target"); });
        routes.Get("/dir/target", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("dir target", "text/plain");
        });
        // The Location starts with two slashes. The first test expects the next request to go to
        // the path //target on this same server, which is why that route exists.
        routes.Get("/slashes",
                   [](const httplib::Request&, httplib::Response& r) { Redirect(r, "//target"); });
        routes.Get("//target", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("double slash target", "text/plain");
        });
        routes.Get("/target", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("target", "text/plain");
        });
        // Points back at itself. The session does not follow a Location equal to the current URL.
        routes.Get("/self", [](const httplib::Request&, httplib::Response& r) { Redirect(r, "/self"); });
        // Each /chain/N sets the cookie hop to N and redirects to N+1, so the chain never ends on
        // its own. The last cookie value tells which hop the session stopped on. Example: stopping
        // on /chain/20 leaves hop=20 in the jar.
        routes.Get(R"(/chain/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            const int hop = std::stoi(q.matches[1]);
            r.set_header("Set-Cookie", "hop=" + std::to_string(hop) + "; Path=/");
            Redirect(r, "/chain/" + std::to_string(hop + 1));
        });
        // No Location here equals its own URL, so only the redirect limit can stop this loop.
        routes.Get("/ping", [](const httplib::Request&, httplib::Response& r) { Redirect(r, "/pong"); });
        routes.Get("/pong", [](const httplib::Request&, httplib::Response& r) { Redirect(r, "/ping"); });
        // The cookie has no Path, and the follow-up request must still carry it.
        routes.Get("/login", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Set-Cookie", "sid=abc; HttpOnly");
            Redirect(r, "/target");
        });
        // Keeps the body the handler received, then redirects with a cookie so the follow-up GET
        // can be checked for it.
        routes.Post("/post", [this](const httplib::Request& q, httplib::Response& r) {
            postedBody_ = q.body;
            r.set_header("Set-Cookie", "posted=1; Path=/");
            Redirect(r, "/landing");
        });
        // The to query parameter becomes the Location verbatim, so one route can produce any
        // scheme.
        routes.Get("/foreign", [](const httplib::Request& q, httplib::Response& r) {
            Redirect(r, q.get_param_value("to"));
        });
        routes.Get("/landing", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("landed", "text/plain");
        });
        server_.Start();
    }

    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Counts every request recorded since this fixture started. Loops take a before value because
    // earlier cases in the same test add to the count.
    std::size_t Requests() const { return server_.Seen().size(); }

    LibServer server_;
    HttpSession session_;
    std::string postedBody_;  // the server reads a body after the requests are recorded
};

// Each form of Location must cost exactly two requests, the redirect and its target, and must
// leave CurrentUrl at the resolved target. Example: /dir/rel with Location target ends at
// /dir/target.
TEST_F(RedirectTest, FollowsEveryKindOfLocation) {
    struct Case {
        const char* start;
        const char* finalUrlPath;
        const char* body;
    };
    const Case cases[] = {
        {"/abs", "/target", "target"},
        {"/root", "/target", "target"},
        {"/dir/rel", "/dir/target", "dir target"},
        {"/slashes", "//target", "double slash target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::size_t before = Requests();
        ASSERT_TRUE(session_.Get(T(Url(c.start))));
        EXPECT_EQ(S(session_.CurrentUrl()), Url(c.finalUrlPath));
        EXPECT_EQ(S(session_.ReadBodyRaw(0)), c.body);
        EXPECT_EQ(Requests(), before + 2);
    }
}

// A Location with a non-HTTP scheme is never fetched. Only one request is made, CurrentUrl stays
// the requested URL, the raw Location header is still readable, GetRedirectLocation gives empty
// text, and the body is the redirect's own.
TEST_F(RedirectTest, LocationWithAnotherSchemeIsTheLastResponse) {
    for (const char* location : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)",
                                 "data:text/html,hi", "mailto:a@b.c"}) {
        SCOPED_TRACE(location);
        const std::size_t before = Requests();
        // The location is percent-encoded into the query, so characters such as colon and slash
        // reach the handler intact.
        const std::string url = Url("/foreign?to=" + httplib::detail::encode_query_param(location));
        ASSERT_TRUE(session_.Get(T(url)));
        EXPECT_EQ(Requests(), before + 1);
        EXPECT_EQ(S(session_.CurrentUrl()), url);
        EXPECT_EQ(S(session_.GetResponseHeader(T("Location"))), location);
        EXPECT_EQ(S(session_.GetRedirectLocation()), "");
        EXPECT_EQ(S(session_.ReadBodyRaw(0)), "moved");
    }
}

TEST_F(RedirectTest, LocationEqualToTheUrlIsNotFollowed) {
    ASSERT_TRUE(session_.Get(T(Url("/self"))));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(S(session_.ReadBodyRaw(0)), "moved");

    // Spelled differently, the same URL is followed once: the resolved form then equals itself.
    ASSERT_TRUE(session_.Get(T("HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/self")));
    // The total is 1 + 2 = 3: the differently spelled request plus one followed hop to the
    // canonical form.
    EXPECT_EQ(Requests(), 3u);
    EXPECT_EQ(S(session_.CurrentUrl()), Url("/self"));
}

// The chain starts at /chain/0, and twenty followed hops end on /chain/20, so the server sees 1 +
// kMaxRedirects requests.
TEST_F(RedirectTest, EndlessChainStopsAfterTwentyRedirects) {
    ASSERT_TRUE(session_.Get(T(Url("/chain/0"))));
    EXPECT_EQ(Requests(), 1u + kMaxRedirects);
    // The caller sees the last response, whose Location was not followed.
    EXPECT_EQ(S(session_.CurrentUrl()), Url("/chain/20"));
    // The final Location still points one step further, showing that the limit ended the exchange
    // and not the chain.
    EXPECT_EQ(S(session_.GetResponseHeader(T("Location"))), "/chain/21");
    EXPECT_EQ(S(session_.GetCookie(T("hop"), false)), "20");
    EXPECT_EQ(S(session_.ReadBodyRaw(0)), "moved");

    const std::size_t before = Requests();
    // The ping-pong loop hits the same limit. Afterwards the header block is back to a bare CRLF
    // and default headers are still on, ready for the next request.
    ASSERT_TRUE(session_.Get(T(Url("/ping"))));
    EXPECT_EQ(Requests(), before + 1 + kMaxRedirects);
    EXPECT_EQ(S(session_.HeaderBlock()), "\r\n");
    EXPECT_TRUE(session_.DefaultHeadersEnabled());
}

// The first request carries no Cookie, and the second carries the cookie set by the redirect. The
// defaults built for the first URL, Referer and Accept-Language, go out unchanged on the second
// hop.
TEST_F(RedirectTest, RedirectedRequestCarriesTheFirstLinesAndTheNewCookies) {
    const std::string url = Url("/login");
    ASSERT_TRUE(session_.Get(T(url)));
    EXPECT_EQ(S(session_.ReadBodyRaw(0)), "target");
    const std::vector<SeenRequest> seen = server_.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].Has("Cookie"));
    EXPECT_EQ(seen[1].Value("Cookie"), "sid=abc");
    // The header block is not rebuilt for the redirect: the Referer stays the first URL.
    EXPECT_EQ(seen[1].Value("Referer"), url);
    EXPECT_EQ(seen[1].Value("Accept-Language"), "zh-cn");
}

// A POST answered by a 302 continues as a GET to the Location, carrying no body, and IsPost is
// false afterwards. The cookie set by the POST's response rides along on that GET.
TEST_F(RedirectTest, PostAnsweredByRedirectContinuesAsBodylessGet) {
    const std::string url = Url("/post");
    ASSERT_TRUE(session_.Post(T(url), T("name=value")));
    EXPECT_EQ(S(session_.ReadBodyRaw(0)), "landed");
    EXPECT_FALSE(session_.IsPost());

    const std::vector<SeenRequest> seen = server_.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(postedBody_, "name=value");
    EXPECT_EQ(seen[0].Value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/landing");
    // None of the POST's body headers may reach the GET.
    EXPECT_FALSE(seen[1].Has("Transfer-Encoding"));
    EXPECT_FALSE(seen[1].Has("Content-Type"));
    EXPECT_FALSE(seen[1].Has("Content-Length"));
    EXPECT_EQ(seen[1].Value("Cookie"), "posted=1");
}

// With following off, only the redirect itself is fetched, yet GetRedirectLocation still resolves
// the relative target against the request URL into the absolute /dir/target.
TEST_F(RedirectTest, WithoutFollowingTheCallerResolvesTheLocation) {
    session_.SetFollowRedirects(false);
    ASSERT_TRUE(session_.Get(T(Url("/dir/rel"))));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(S(session_.GetRedirectLocation()), Url("/dir/target"));
    EXPECT_EQ(S(session_.ReadBodyRaw(0)), "moved");
}

}  // namespace
}  // namespace tarvolin::test
