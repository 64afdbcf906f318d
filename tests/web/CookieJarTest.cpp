/*
 * Tests how Set-Cookie lines in raw response headers merge into a cookie jar kept as one Text, and
 * how HttpSession sets, reads, lists and deletes cookies in it. The jar keeps a layout of "; "
 * first and "; " after each cookie, so an empty jar is "; ", and every expected value below is
 * written in that layout. The merge is table-driven, one fresh jar per case. The session tests
 * chain their calls, each step reading the jar the last one left.
 */
#include <gtest/gtest.h>

#include "WebTestSupport.h"
#include "web/CookieJar.h"
#include "web/HttpSession.h"

namespace tarvolin::test {
namespace {

// A case gives the trace name, the starting jar, the raw header text and the jar expected after
// the merge.
struct MergeCase {
    const char* name;
    const char* jar;
    const char* headers;
    const char* expected;
};

// The rules pinned here: a known name changes in place and keeps its position, while names compare
// case-sensitively and in full. "deleted" removes only in the three spellings shown, and adds
// nothing for an absent name. Items without "=" are skipped. Any header name ending in Set-Cookie
// counts. A line ends at CR, at LF, or where the header text ends.
TEST(MergeSetCookies, KeepsTheJarLayout) {
    const MergeCase cases[] = {
        {"new name appended", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\n\r\n", "; a=1; "},
        {"two lines in order", "; ",
         "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nset-cookie:b=2;HttpOnly\r\n\r\n", "; a=1; b=2; "},
        {"same name changes in place", "; a=1; b=2; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=99; path=/\r\n\r\n",
         "; a=99; b=2; "},
        {"other letter case is another cookie", "; a=1; ", "HTTP/1.1 200 OK\r\nSet-Cookie: A=2;\r\n\r\n",
         "; a=1; A=2; "},
        {"deleted removes", "; a=1; b=2; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=deleted; expires=x\r\n\r\n",
         "; b=2; "},
        {"DELETED removes", "; a=1; b=2; ", "HTTP/1.1 200 OK\r\nSet-Cookie: b=DELETED;\r\n\r\n", "; a=1; "},
        {"Deleted removes", "; a=1; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=Deleted;\r\n\r\n", "; "},
        {"deleted absent is not added", "; a=1; ", "HTTP/1.1 200 OK\r\nSet-Cookie: z=deleted;\r\n\r\n",
         "; a=1; "},
        {"other spelling of deleted is a value", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=deLeted;\r\n\r\n",
         "; a=deLeted; "},
        {"name prefix is another cookie", "; ab=1; ", "HTTP/1.1 200 OK\r\nSet-Cookie: b=2;\r\n\r\n",
         "; ab=1; b=2; "},
        {"item without = skipped", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: flag; x\r\nSet-Cookie: a=1;\r\n\r\n",
         "; a=1; "},
        {"matched inside a longer header name", "; ", "HTTP/1.1 200 OK\r\nX-Set-Cookie: q=1;\r\n\r\n",
         "; q=1; "},
        // A line without ";" ends its item at the line's end and never takes in the next line.
        {"line without ; then another", "; ",
         "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2; path=/\r\n\r\n", "; a=1; b=2; "},
        {"text ending inside a cookie", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1", "; "},
        // Header bytes are not code page 936: an odd-length UTF-8 character never takes in the CR
        // after it, neither in the header text nor in the jar.
        {"line ends after an odd-length character", "; ",
         "HTTP/1.1 200 OK\r\nSet-Cookie: a=\xE4\xB8\xAD\r\nX-Injected: 1; path=/\r\n\r\n",
         "; a=\xE4\xB8\xAD; "},
        {"Set-Cookie after such a line", "; ",
         "HTTP/1.1 302 Found\r\nLocation: /\xE4\xB8\xAD\r\nSet-Cookie: sid=1\r\n\r\n", "; sid=1; "},
        {"known name after such a value", "; a=\xE4\xB8\xAD; b=1; ",
         "HTTP/1.1 200 OK\r\nSet-Cookie: b=2;\r\n\r\n", "; a=\xE4\xB8\xAD; b=2; "},
        {"a lone LF ends the line", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\nX: 2; p\r\n\r\n", "; a=1; "},
        {"a lone CR ends the line", "; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\rX: 2; p\r\n\r\n", "; a=1; "},
        {"no Set-Cookie", "; a=1; ", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "; a=1; "},
    };
    // Each case merges into its own jar, so no case depends on another.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Text jar = T(c.jar);
        MergeSetCookies(jar, T(c.headers));
        EXPECT_EQ(S(jar), c.expected);
    }
}

// A new session's jar is "; " but GetAllCookies gives "", without the layout. SetCookies fails on
// empty text or text with no name=value item. It skips the space before an item, changes b in
// place and appends c.
TEST(CookieOperations, SetDeleteAndReadCookies) {
    HttpSession session;
    EXPECT_EQ(S(session.CookieJar()), "; ");
    EXPECT_EQ(S(session.GetAllCookies()), "");

    EXPECT_FALSE(session.SetCookies(Text()));
    EXPECT_FALSE(session.SetCookies(T("novalue; ;")));
    EXPECT_TRUE(session.SetCookies(T("a=1; b=2;")));
    EXPECT_EQ(S(session.CookieJar()), "; a=1; b=2; ");
    EXPECT_TRUE(session.SetCookies(T(" b=3;c=4")));
    EXPECT_EQ(S(session.CookieJar()), "; a=1; b=3; c=4; ");
    EXPECT_EQ(S(session.GetAllCookies()), "a=1; b=3; c=4");

    // With true GetCookie returns "name=value", with false only the value; a name not in the jar
    // gives "".
    EXPECT_EQ(S(session.GetCookie(T("b"), false)), "3");
    EXPECT_EQ(S(session.GetCookie(T("b"), true)), "b=3");
    EXPECT_EQ(S(session.GetCookie(T("ab"), false)), "");
    EXPECT_EQ(S(session.GetCookie(T("c"), false)), "4");

    // DeleteCookies is false when nothing was removed. In its list only the names count, so
    // "b=whatever; a" removes both a and b.
    EXPECT_FALSE(session.DeleteCookies(T("zz")));
    EXPECT_TRUE(session.DeleteCookies(T("b=whatever; a")));
    EXPECT_EQ(S(session.CookieJar()), "; c=4; ");
    EXPECT_TRUE(session.DeleteCookies(T("c")));
    EXPECT_EQ(S(session.CookieJar()), "; ");
}

// The values hold three-byte UTF-8 characters. b and c must still be found and changed after them,
// which reading the jar in two-byte characters could break.
TEST(CookieOperations, FindCookiesByteByByteAfterUtf8Values) {
    HttpSession session;
    session.SetCookieJar(T("a=\xE4\xB8\xAD; b=2; c=\xE4\xB8\xAD"));
    EXPECT_EQ(S(session.GetCookie(T("b"), false)), "2");
    EXPECT_EQ(S(session.GetCookie(T("c"), true)), "c=\xE4\xB8\xAD");
    EXPECT_TRUE(session.SetCookies(T("b=3")));
    EXPECT_TRUE(session.DeleteCookies(T("c")));
    EXPECT_EQ(S(session.CookieJar()), "; a=\xE4\xB8\xAD; b=3; ");
}

// "sess" begins "session" but finds nothing: names match whole.
TEST(CookieOperations, GetCookieOfAPrefixNameFindsNothing) {
    HttpSession session;
    session.SetCookies(T("session=abc"));
    EXPECT_EQ(S(session.GetCookie(T("sess"), false)), "");
    EXPECT_EQ(S(session.GetCookie(T("session"), false)), "abc");
}

// SetCookieJar adds "; " at either end only where it is missing. A trailing space inside an item
// stays, so "a=1 " becomes "; a=1 ; ".
TEST(CookieOperations, SetCookieJarTakesAHeaderValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"a=1; b=2", "; a=1; b=2; "},
        {"; a=1; b=2; ", "; a=1; b=2; "},
        {"a=1;", "; a=1; "},
        {"a=1 ", "; a=1 ; "},
        {"", "; "},
    };
    for (const auto& [given, jar] : cases) {
        SCOPED_TRACE(given);
        HttpSession session;
        session.SetCookieJar(T(given));
        EXPECT_EQ(S(session.CookieJar()), jar);
    }
    // GetAllCookies gives the jar back in header-value form, without the leading and trailing ";
    // ".
    HttpSession session;
    session.SetCookieJar(T("x=1; y=2"));
    EXPECT_EQ(S(session.GetAllCookies()), "x=1; y=2");
}

}  // namespace
}  // namespace tarvolin::test
