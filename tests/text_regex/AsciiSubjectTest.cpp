// A subject of ASCII only is matched as its own bytes; every answer must be the one its UTF-16
// form gives, whatever the pattern holds past ASCII.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ScriptRegExpEngine.h"
#include "text/RegexMatcher.h"
#include "text/SubjectUnits.h"

namespace tarvolin {
namespace {

using platform::script_regexp::FindAsciiMatches;
using platform::script_regexp::FindMatches;
using platform::script_regexp::Matches;
using platform::script_regexp::Options;

struct Found {
    bool executed;
    int groups;
    bool complete;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    bool operator==(const Found&) const = default;
    friend void PrintTo(const Found& found, std::ostream* out) {
        *out << (found.executed ? "executed" : "failed") << ", " << found.groups << " groups, "
             << (found.complete ? "complete" : "cut short") << ", spans";
        for (const auto& [begin, end] : found.spans)
            *out << " [" << static_cast<long long>(begin) << "," << static_cast<long long>(end) << ")";
    }
};

Found Matched(bool ascii, std::u16string_view pattern, const Options& options, const std::string& subject) {
    Matches matches;
    const std::u16string units(subject.begin(), subject.end());
    const bool executed = ascii ? FindAsciiMatches(pattern, options, subject, matches)
                                : FindMatches(pattern, options, units, matches);
    Found found{executed, matches.groups, matches.complete, {}};
    for (const platform::UnitSpan& span : matches.spans)
        found.spans.emplace_back(span.begin, span.end);
    return found;
}

struct Case {
    const char16_t* pattern;
    const char* subject;
    bool ignoreCase;
};

// Characters past 0xFF as literals, in classes, in ranges that reach into ASCII, and the places
// where such a character is not a plain character at all; the cases where a pattern reads a unit
// differently in UTF or UCP mode; and the dialect's own forms.
const Case kCases[] = {
    {u"<b>(.*?)</b>(?:电话：(.*?)</li>)?", "<b>Acme</b><li>x</li><b>B</b>", false},
    {u"[^联]+", "ab\ncd", false},
    {u"[a-联]+", "xyz{|}~ ABC", false},
    {u"[联-龥]|[\\x{100}-\\x{200}]", "abc", false},
    {u"[龥-联]", "abc", false},  // a range out of order is rejected in 16 bits
    {u"\\x{4e00}|a", "aaa", false},
    {u"\\u4E00|\\u0062", "abc", false},
    {u"\\xFF|b", "abc", false},
    {u"联?a+", "baaa", false},
    {u"\U0001F600+|c", "abc", false},
    {u"(?<=联)a|(?<!联)b", "ab", false},
    {u"(?x) a \u2028 b", "ab a b", false},                  // pattern white space past 0xFF
    {u"(*ANY)(?x)a#c\u2028b", "ab", false},                 // a line separator ends the comment
    {u"a(*MARK:\u0100)b(*SKIP:\u0101)c|ab", "abd", false},  // names that 0xFF would make one
    {u"a(*MARK:\u00FF)b(*SKIP:\u0100)c|ab", "abd", false},
    {u"\u212A", "kK", true},  // no case past ASCII without UTF mode
    {u"(*UTF)\u212A", "kK", true},
    {u"(*UCP)\u017F|\\w+", "sS x_1", true},
    {u"(*UTF)\\x{17F}", "sS", true},
    {u"\\bwo\\w*\\b|\\s+", "Word  world\twoo", true},
    {u"(a)|\\1b", "ab b", false},
    {u"^x$", "x\nx\r\nx", false},
    {u"", "ab", false},
    {u"[]|[^]", "ab", false},
    {u"(", "ab", false},
};

TEST(AsciiSubject, MatchesAreThoseOfTheUnits) {
    for (const Case& c : kCases) {
        for (const bool multiline : {false, true}) {
            for (const bool global : {false, true}) {
                const Options options{c.ignoreCase, multiline, global};
                SCOPED_TRACE(testing::Message() << "case " << (&c - kCases) << " multiline " << multiline
                                                << " global " << global);
                EXPECT_EQ(Matched(true, c.pattern, options, c.subject),
                          Matched(false, c.pattern, options, c.subject));
            }
        }
    }
}

TEST(AsciiSubject, OnlyBytesBelow0x80AreAscii) {
    EXPECT_TRUE(IsAsciiOnly(""));
    EXPECT_TRUE(IsAsciiOnly(std::string(10000, '\x7F')));
    for (const std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{9999}}) {
        std::string bytes(10000, 'a');
        bytes[at] = '\x80';
        EXPECT_FALSE(IsAsciiOnly(bytes)) << at;
    }
}

// The matcher's answers over an ASCII page: texts, positions and replacement, with the crawl's
// kind of pattern (Chinese labels) that an ASCII page never reaches.
TEST(AsciiSubject, MatcherAnswersFromTheBytes) {
    const Text pattern = "<b>(.*?)</b>(?:电话：(.*?)<)?"_t;
    const Text page = "x<b>one</b> <b>two</b>"_t;
    for (const bool moved : {false, true}) {
        RegexMatcher matcher;
        ASSERT_TRUE(moved ? matcher.ExecutePattern(pattern, Text(page))
                          : matcher.ExecutePattern(pattern, page));
        ASSERT_EQ(matcher.MatchCount(), 2);
        int position = -2;
        EXPECT_EQ(matcher.SubMatchText(2, 1, &position), "two"_t);
        EXPECT_EQ(position, 15);
        EXPECT_EQ(matcher.MatchText(1, &position), "<b>one</b>"_t);
        EXPECT_EQ(position, 1);
        EXPECT_EQ(matcher.SubMatchText(1, 2, &position), Text());
        EXPECT_EQ(matcher.SubMatchCount(), 2);
        EXPECT_EQ(matcher.ReplaceMatches("[$1]"_t), "x[one] [two]"_t);
    }
}

}  // namespace
}  // namespace tarvolin
