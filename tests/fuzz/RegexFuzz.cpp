// RegexMatcher with the crawl's two patterns over arbitrary pages, and with arbitrary patterns over
// a small subject under a short budget. The link pattern is checked against a plain scan of the
// page's UTF-16 units that follows the dialect's rules for it; a subject of ASCII, matched as its
// own bytes, against the same subject's units under any pattern of units.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ScriptRegExpEngine.h"
#include "text/Encodings.h"
#include "text/RegexMatcher.h"

namespace tarvolin::fuzz {
namespace {

// The crawl's patterns, as the crawl writes them (in UTF-8 here, converted below).
constexpr char kLinkPattern[] = "sup-name\"><a href=\"(.*?)\"";
constexpr char kDetailPattern[] =
    "<div class=\"mp4\"><b>(.*?)</b><br><br><span class=\"mtext\">(.*?)</span><br><br></div>[\\s]*?<div "
    "class=\"mp5\">[\\s]*?<ul><li class=\"mp6\">电话：</li><li class=\"mp7\">(.*?)</li></ul>[\\s]*?<ul><li "
    "class=\"mp6\">手机：</li><li class=\"mp7\">(.*?)</li></ul>[\\s]*?<ul><li class=\"mp6\">传真：</li><li "
    "class=\"mp7\">(.*?)</li></ul>[\\s]*?<ul><li class=\"mp6\">邮件：</li><li "
    "class=\"mp7\">(.*?)</li></ul>[\\s]*?<ul><li "
    "class=\"mp6\">地址：</li><li class=\"mp7\">(.*?)</li></ul>";

// Short, so that one input never takes long; arbitrary patterns find their limit here.
constexpr std::chrono::milliseconds kBudget{10};

std::u16string UnitsOf(const Text& text) {
    const Bytes bytes = GbkToUtf16Ex(text, true);
    std::u16string units(bytes.size() / 2, u'\0');
    bytes.view().copy(reinterpret_cast<char*>(units.data()), units.size() * 2);
    return units;
}

Text TextOfUnits(std::u16string_view units) {
    return Utf16ToGbk(Bytes(units.data(), units.size() * 2));
}

bool StartsCaseless(std::u16string_view units, std::u16string_view prefix) {
    if (units.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto fold = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        };
        if (fold(units[i]) != fold(prefix[i])) return false;
    }
    return true;
}

// Group 1 of every link match: at each start position from left to right, the opening, then the
// fewest characters other than LF up to a quote; the next search starts after that quote.
std::vector<std::u16string_view> ExpectedLinks(std::u16string_view page) {
    constexpr std::u16string_view kOpening = u"sup-name\"><a href=\"";
    std::vector<std::u16string_view> links;
    for (std::size_t at = 0; at + kOpening.size() <= page.size();) {
        if (!StartsCaseless(page.substr(at), kOpening)) {
            ++at;
            continue;
        }
        const std::size_t from = at + kOpening.size();
        const std::size_t stop = page.find_first_of(u"\"\n", from);
        if (stop == std::u16string_view::npos || page[stop] == u'\n') {
            ++at;
            continue;
        }
        links.push_back(page.substr(from, stop - from));
        at = stop + 1;
    }
    return links;
}

// A failed execute answers every query with nothing; a successful one places every text it
// gives inside the subject, as the matcher reads the subject back from its units.
void CheckAnswers(const RegexMatcher& matcher, bool executed, const Text& given) {
    if (!executed) {
        FUZZ_CHECK(matcher.MatchCount() == 0 && matcher.SubMatchCount() == 0);
        FUZZ_CHECK(matcher.MatchText(1).empty() && matcher.SubMatchText(1, 1).empty());
        FUZZ_CHECK(matcher.GetPattern().empty());
        return;
    }
    const Text subject = TextOfUnits(UnitsOf(given));
    const int count = matcher.MatchCount();
    FUZZ_CHECK(count >= 0);
    const int groups = count > 0 ? matcher.SubMatchCount() : 0;
    for (int m = 1; m <= count; ++m) {
        for (int g = 0; g <= groups; ++g) {
            int position = -2;
            const Text text =
                g == 0 ? matcher.MatchText(m, &position) : matcher.SubMatchText(m, g, &position);
            FUZZ_CHECK(position >= -1 && position <= subject.length());
            if (position >= 0 && !text.empty())
                FUZZ_CHECK(
                    subject.view().substr(static_cast<std::size_t>(position)).starts_with(text.view()));
        }
        FUZZ_CHECK(matcher.SubMatchText(m, groups + 1).empty());
    }
    FUZZ_CHECK(matcher.MatchText(count + 1).empty());
}

void CheckLinkPattern(const Text& page) {
    RegexMatcher matcher;
    FUZZ_CHECK(matcher.ExecutePattern(Utf8Text(kLinkPattern), page));
    const std::u16string units = UnitsOf(page);
    const std::vector<std::u16string_view> expected = ExpectedLinks(units);
    FUZZ_CHECK(matcher.MatchCount() == static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        FUZZ_CHECK(matcher.SubMatchText(static_cast<int>(i) + 1, 1) == TextOfUnits(expected[i]));
    CheckAnswers(matcher, true, page);
}

void CheckDetailPattern(const Text& page) {
    RegexMatcher matcher;
    FUZZ_CHECK(matcher.ExecutePattern(Utf8Text(kDetailPattern), page));
    CheckAnswers(matcher, true, page);
    for (int m = 1; m <= matcher.MatchCount(); ++m) {
        FUZZ_CHECK(matcher.SubMatchCount() == 7);
        for (int g = 1; g <= 7; ++g)
            FUZZ_CHECK(matcher.SubMatchText(m, g).view().find('\n') == std::string_view::npos);
    }
}

void CheckAnyPattern(const Text& pattern, const Text& subject, const Text& replacement, bool caseSensitive,
                     bool multiline, bool global) {
    RegexMatcher matcher;
    matcher.SetExecuteBudget(kBudget);
    const bool executed = matcher.ExecutePattern(pattern, subject, caseSensitive, multiline, global);
    CheckAnswers(matcher, executed, subject);
    FUZZ_CHECK(!global ? matcher.MatchCount() <= 1 : true);
    const Text replaced = matcher.ReplaceMatches(replacement);
    FUZZ_CHECK(replaced.view().find('\0') == std::string_view::npos);
    FUZZ_CHECK(executed || replaced.empty());
}

// A pattern of any units: a byte below 0xF0 is the unit of its value (ASCII and the units up to
// 0xEF, which the 8-bit library keeps as they are), and 0xF0 and up take the next two bytes as one
// unit (characters past 0xFF, surrogates, separators).
std::u16string PatternUnits(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0xF0 || i + 2 >= bytes.size()) {
            units += static_cast<char16_t>(byte);
            continue;
        }
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                       static_cast<unsigned char>(bytes[i + 2]));
        i += 2;
    }
    return units;
}

void CheckAsciiSubject(std::string_view patternBytes, std::string_view subjectBytes, bool ignoreCase,
                       bool multiline, bool global) {
    using namespace platform::script_regexp;
    const std::u16string pattern = PatternUnits(patternBytes);
    std::string subject(subjectBytes.substr(0, 512));
    for (char& c : subject)
        c = static_cast<char>(c & 0x7F);
    const std::u16string units(subject.begin(), subject.end());
    const Options options{ignoreCase, multiline, global, kBudget};
    Matches asBytes, asUnits;
    const bool byBytes = FindAsciiMatches(pattern, options, subject, asBytes);
    const bool byUnits = FindMatches(pattern, options, units, asUnits);
    // Either may run out of its budget or meet a limit alone.
    if (!byBytes || !byUnits) return;
    FUZZ_CHECK(asBytes.groups == asUnits.groups);
    const auto same = [](const platform::UnitSpan& a, const platform::UnitSpan& b) {
        return a.begin == b.begin && a.end == b.end;
    };
    // A run a limit cut short holds a beginning of the other's matches.
    const std::size_t common = std::min(asBytes.spans.size(), asUnits.spans.size());
    FUZZ_CHECK(
        std::equal(asBytes.spans.begin(), asBytes.spans.begin() + common, asUnits.spans.begin(), same));
    if (asBytes.complete && asUnits.complete) FUZZ_CHECK(asBytes.spans.size() == asUnits.spans.size());
}

}  // namespace
}  // namespace tarvolin::fuzz

// From the back: which check, then the three options. Link and detail checks take the rest as a
// page; the pattern check takes a pattern, a subject (at most 512 bytes) and a replacement; the
// ASCII check a pattern of units and a subject (at most 512 bytes, each byte's low seven bits).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    Input input(data, size);
    const int check = input.Number(0, 3);
    const bool caseSensitive = input.Flag();
    const bool multiline = input.Flag();
    const bool global = input.Flag();
    if (check == 0) {
        CheckLinkPattern(Text::FromBytes(input.Rest()));
    } else if (check == 1) {
        CheckDetailPattern(Text::FromBytes(input.Rest()));
    } else if (check == 3) {
        const std::string_view pattern = input.Field();
        CheckAsciiSubject(pattern, input.Field(), !caseSensitive, multiline, global);
    } else {
        const Text pattern = Text::FromBytes(input.Field());
        const Text subject = Text::FromBytes(input.Field().substr(0, 512));
        const Text replacement = Text::FromBytes(input.Field());
        CheckAnyPattern(pattern, subject, replacement, caseSensitive, multiline, global);
    }
    return 0;
}
