// The crawl's link and detail patterns over pages shaped like the directory site's.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "RegexTestSupport.h"
#include "SitePages.h"
#include "text/RegexMatcher.h"

namespace tarvolin {
namespace {

using testing::Company;
using testing::DetailBlock;
using testing::DetailPage;

// Twenty-five links, with indices 0, 7, 13 and 24 handed to ResultPage as capitals. Those indices
// must change neither the count nor the order: there is one match per link, and each match has
// exactly one group.
TEST(LinkPattern, FindsEveryLinkInOrderWhateverTheCase) {
    std::vector<std::string> links;
    for (int i = 0; i < 25; ++i)
        links.push_back("http://127.0.0.1:8418/company/" + std::to_string(1000 + i) + ".html");
    const std::vector<int> capitals = {0, 7, 13, 24};
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.ExecutePattern(Utf8Text(testing::kLinkPattern),
                                       Utf8Text(testing::ResultPage(links, capitals))));
    ASSERT_EQ(matcher.MatchCount(), 25);
    EXPECT_EQ(matcher.SubMatchCount(), 1);
    // Matches and groups both count from 1, so match j holds links[j - 1].
    for (int j = 1; j <= 25; ++j)
        EXPECT_EQ(TextToUtf8(matcher.SubMatchText(j, 1)), links[j - 1]) << j;
    // Asking for the match one past the last gives an empty Text, not a failure.
    EXPECT_EQ(matcher.SubMatchText(26, 1), Text());
}

// Group 1 is the href's content exactly as written. An empty link comes back as "", and a lone
// space comes back as a space, not trimmed away.
TEST(LinkPattern, EmptyAndSpacedLinksComeBackAsTheyStand) {
    RegexMatcher matcher;
    const std::vector<std::string> links = {"", " ", "/c/1.html"};
    ASSERT_TRUE(
        matcher.ExecutePattern(Utf8Text(testing::kLinkPattern), Utf8Text(testing::ResultPage(links, {}))));
    EXPECT_EQ(testing::GroupTexts(matcher, 1, 1), std::vector<std::string>{""});
    EXPECT_EQ(testing::GroupTexts(matcher, 2, 1), std::vector<std::string>{" "});
    EXPECT_EQ(testing::GroupTexts(matcher, 3, 1), std::vector<std::string>{"/c/1.html"});
}

// Two complete records. kOther has an empty fax, so every test built on it also checks that an
// empty field still matches.
const Company kFirm = {
    "北京星辰电子有限公司",      "王先生", "010-12345678", "13800138000", "010-87654321", "wang@example.com",
    "北京市海淀区中关村大街１号"};
const Company kOther = {"上海东方贸易公司", "李女士",        "021-5550000", "13900001111", "",
                        "li@example.cn",    "上海市浦东新区"};

// Returns the seven groups of match 1, or an empty vector when nothing matched. The EXPECTs do not
// stop the test, so a failed execute also yields empty, because MatchCount is then 0. Group 8 must
// read empty, past the pattern's seven.
std::vector<std::string> FirstMatchFields(const std::string& page) {
    RegexMatcher matcher;
    EXPECT_TRUE(matcher.ExecutePattern(Utf8Text(testing::kDetailPattern), Utf8Text(page)));
    if (matcher.MatchCount() == 0) return {};
    EXPECT_EQ(matcher.SubMatchCount(), 7);
    EXPECT_EQ(matcher.SubMatchText(1, 8), Text());
    return testing::GroupTexts(matcher, 1, 7);
}

// Every gap handed to DetailBlock must leave the seven fields unchanged, whether it is nothing,
// LF, CRLF with tabs, blank lines, or FF and VT.
TEST(DetailPattern, LineBreaksAndTabsBetweenBlocksAreAbsorbed) {
    struct Case {
        const char* name;
        const char* gap;
    } cases[] = {
        {"nothing", ""},
        {"line feed", "\n"},
        {"CRLF and tabs", "\r\n\t\t"},
        {"blank lines", "\n\n  \n"},
        {"spaces, FF and VT", " \f\v "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstMatchFields(DetailPage({DetailBlock(kFirm, c.gap)})), kFirm.Fields());
    }
}

// Each tag run is replaced in place by its upper-case copy of the same length, so the later
// offsets stay valid. The next search starts at at + 1, and the replaced text no longer equals
// from, so each place changes once.
TEST(DetailPattern, UpperCaseMarkupMatches) {
    std::string block = DetailBlock(kFirm, "\r\n");
    for (const char* from : {"<div class=\"mp4\"><b>", "<ul><li class=\"mp6\">"}) {
        std::string upper(from);
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (std::size_t at = block.find(from); at != std::string::npos; at = block.find(from, at + 1))
            block.replace(at, upper.size(), upper);
    }
    EXPECT_EQ(FirstMatchFields(DetailPage({block})), kFirm.Fields());
}

// A line feed inside the address or the name makes that whole block fail rather than yield a cut
// field. The next well-formed block then becomes match 1.
TEST(DetailPattern, LineFeedInsideAValueMatchesNotThere) {
    Company broken = kFirm;
    broken.address = "北京市海淀区\n中关村大街１号";
    EXPECT_TRUE(FirstMatchFields(DetailPage({DetailBlock(broken, "\n")})).empty());
    // A later, well-formed block is the first match.
    EXPECT_EQ(FirstMatchFields(DetailPage({DetailBlock(broken, "\n"), DetailBlock(kOther, "\n")})),
              kOther.Fields());
    Company brokenName = kFirm;
    brokenName.name = "北京星辰\n电子";
    EXPECT_EQ(FirstMatchFields(DetailPage({DetailBlock(brokenName, "\r\n"), DetailBlock(kOther, "\r\n")})),
              kOther.Fields());
}

// With false as DetailBlock's third argument, no block on the page may match.
TEST(DetailPattern, MissingPhoneBlockGivesNoMatch) {
    EXPECT_TRUE(FirstMatchFields(DetailPage({DetailBlock(kFirm, "\n", false)})).empty());
}

// The only change is the full-width colon after the fax label, swapped for an ASCII one. That
// alone must make the block fail, so the pattern takes that colon exactly.
TEST(DetailPattern, AsciiColonInALabelGivesNoMatch) {
    std::string block = DetailBlock(kFirm, "\n");
    const std::string label = "传真：";
    block.replace(block.find(label), label.size(), "传真:");
    EXPECT_TRUE(FirstMatchFields(DetailPage({block})).empty());
}

// An anchor in the mail field and an empty contact come back byte for byte. The pattern strips no
// markup and accepts empty values.
TEST(DetailPattern, MailAnchorAndEmptyFieldsComeBackRaw) {
    Company linked = kOther;
    linked.mail = "<a href=\"mailto:li@example.cn\" target=_blank>li@example.cn</a>";
    linked.contact = "";
    EXPECT_EQ(FirstMatchFields(DetailPage({DetailBlock(linked, "\n\t")})), linked.Fields());
}

// Two blocks give two matches in page order; FirstMatchFields above only ever reads the first.
TEST(DetailPattern, ReadsOnlyTheFirstOfSeveralCompanies) {
    RegexMatcher matcher;
    ASSERT_TRUE(
        matcher.ExecutePattern(Utf8Text(testing::kDetailPattern),
                               Utf8Text(DetailPage({DetailBlock(kFirm, "\n"), DetailBlock(kOther, "\n")}))));
    ASSERT_EQ(matcher.MatchCount(), 2);
    EXPECT_EQ(testing::GroupTexts(matcher, 1, 7), kFirm.Fields());
    EXPECT_EQ(testing::GroupTexts(matcher, 2, 7), kOther.Fields());
}

// Pages of about 2.4 MB made almost wholly of near-matches, the way a hostile or broken site could
// serve them: both patterns still find exactly the real entries, within the default budget.
constexpr std::size_t kCraftedPageBytes = 2400 * 1024;

// Each near-match line breaks the link pattern in one way: an unclosed quote, a double space
// before href, single quotes, a space before ">", or a misspelt class.
TEST(LinkPattern, CraftedPageOfNearMatchesGivesTheRealLinks) {
    const std::string nearMatches[] = {
        "<li><div class=\"sup-name\"><a href=\"/company/1.html\n",  // no closing quote on the line
        "<li><div class=\"sup-name\"><a  href=\"/company/2.html\">x</a></div>\n",
        "<li><div class=\"sup-name\"><a href='/company/3.html'>x</a></div>\n",
        "<li><div class=\"sup-name\" ><a href=\"/company/4.html\">x</a></div>\n",
        "<li><div class=\"sup-nam\"><a href=\"/company/5.html\">x</a></div>\n",
    };
    std::vector<std::string> links;
    std::string page = "<html><body>\n";
    // The five near-matches are taken in turn by i % 5 until the page reaches kCraftedPageBytes.
    for (int i = 0; page.size() < kCraftedPageBytes; ++i) {
        page += nearMatches[i % std::size(nearMatches)];
        // A real link follows near-match i when i % 997 == 500, at i = 500, 1497, 2494 and so on.
        // Each path carries its i, so a lost or reordered match shows.
        if (i % 997 == 500) {
            links.push_back("/real/" + std::to_string(i) + ".html");
            page += "<li><div class=\"sup-name\"><a href=\"" + links.back() +
                    "\" target=\"_blank\">x</a></div>\n";
        }
    }
    RegexMatcher matcher;
    // No budget is set here, so passing also means the default budget sufficed.
    ASSERT_TRUE(matcher.ExecutePattern(Utf8Text(testing::kLinkPattern), Utf8Text(page)));
    ASSERT_EQ(matcher.MatchCount(), static_cast<int>(links.size()));
    for (int j = 1; j <= matcher.MatchCount(); ++j)
        EXPECT_EQ(TextToUtf8(matcher.SubMatchText(j, 1)), links[j - 1]) << j;
}

// broken(kind) returns four kinds of failing block. Kind 0 has an ASCII colon after the address
// label, 1 a line feed in the address, 2 a false third argument, and 3 a block cut off after the
// fax.
TEST(DetailPattern, CraftedPageOfNearMatchesGivesTheRealCompanies) {
    auto broken = [](int kind) {
        Company c = kFirm;
        switch (kind) {
            case 0: {
                std::string block = DetailBlock(c, "\n");
                const std::string label = "地址：";
                return block.replace(block.find(label), label.size(), "地址:");
            }
            case 1:
                c.address = "北京市\n海淀区";
                return DetailBlock(c, "\n");
            case 2:
                return DetailBlock(c, "\r\n\t", false);
            default: {
                const std::string block = DetailBlock(c, "\n");
                return block.substr(0, block.find("邮件"));  // cut off after the fax
            }
        }
    };
    std::vector<std::string> blocks;
    std::size_t bytes = 0;
    // bytes adds 24 to each block's size to estimate the page, so the loop stops near
    // kCraftedPageBytes.
    for (int i = 0; bytes < kCraftedPageBytes; ++i) {
        blocks.push_back(broken(i % 4));
        bytes += blocks.back().size() + 24;
        // One good kOther block goes in after the 3001st broken one, deep in the page. kFirm comes
        // last, so exactly two matches appear, kOther's first.
        if (blocks.size() == 3001) blocks.push_back(DetailBlock(kOther, "\n"));
    }
    blocks.push_back(DetailBlock(kFirm, "\r\n"));
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.ExecutePattern(Utf8Text(testing::kDetailPattern), Utf8Text(DetailPage(blocks))));
    ASSERT_EQ(matcher.MatchCount(), 2);
    EXPECT_EQ(testing::GroupTexts(matcher, 1, 7), kOther.Fields());
    EXPECT_EQ(testing::GroupTexts(matcher, 2, 7), kFirm.Fields());
}

}  // namespace
}  // namespace tarvolin
