#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CrawlTestSupport.h"
#include "SiteContent.h"
#include "crawl/ResultRow.h"
#include "crawl/RunSearch.h"
#include "crawl/SearchAddress.h"

namespace tarvolin::testing {
namespace {

TEST(EmailCell, PlainTextLinkTextOrEmpty) {
    struct Case {
        const char* group;
        const char* cell;
    } cases[] = {
        {"sales@example.com", "sales@example.com"},
        {"<a href=\"mailto:a@b.cn\" target=_blank>a@b.cn</a>", "a@b.cn"},
        {"<a href=\"mailto:a@b.cn\" target=\"_blank\">a@b.cn</a>", ""},  // no target=_blank>
        {"<a href=\"mailto:a@b.cn\" target=_blank>a@b.cn", ""},          // no </a>
        {"<a HREF=\"mailto:a@b.cn\" target=_blank>a@b.cn</a>",           // "href" is matched exactly
         "<a HREF=\"mailto:a@b.cn\" target=_blank>a@b.cn</a>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToUtf8(EmailCell(Text::FromBytes(c.group))), c.cell) << c.group;
    }
}

// The site's detail pages and the detail pattern agree: every company page gives exactly the
// fields the site put on it, an empty cell where the page lacks a block.
TEST(ReadResultRow, ReadsTheSitesCompanyPages) {
    const std::string keyword = "灯具";
    RegexMatcher matcher;
    int withEmptyCell = 0;
    for (int n = 0; n < 60; ++n) {
        const std::optional<std::string> page = demosite::CompanyPage(demosite::CompanyId(keyword, n));
        ASSERT_TRUE(page.has_value());
        const std::optional<ResultRow> row = ReadResultRow(matcher, Utf8Text(*page));
        const demosite::CompanyFields expected = demosite::ExpectedCompany(keyword, n);
        ASSERT_TRUE(row.has_value()) << "company " << n;
        for (int field = 0; field < ResultRow::kFields; ++field) {
            EXPECT_EQ(TextToUtf8(row->fields[field]), expected[field])
                << "company " << n << " field " << field;
        }
        withEmptyCell += expected[2].empty() || expected[4].empty() ? 1 : 0;
    }
    EXPECT_GT(withEmptyCell, 0);
}

// A company page laid out as the site does, with blocks left out or broken across a line.
struct PageShape {
    bool head = true;
    std::array<bool, 5> present = {true, true, true, true, true};
    int spansLine = -1;  // the contact block (0-4) whose value holds a line feed
};

const std::array<const char*, 5> kLabels = {"电话", "手机", "传真", "邮件", "地址"};
const std::array<const char*, 7> kValues = {"光明灯具厂",   "王经理",      "0571-1234567",   "13900001111",
                                            "0571-7654321", "sales@gm.cn", "杭州市西湖路1号"};

std::string CompanyPageOf(const PageShape& shape) {
    std::string page = "<html><body><div class=\"intro\">本公司</div>\n";
    if (shape.head) {
        page += std::string("\t<div class=\"mp4\"><b>") + kValues[0] + "</b><br><br><span class=\"mtext\">" +
                kValues[1] + "</span><br><br></div>\n";
    }
    page += "\t<div class=\"mp5\">\n";
    for (int b = 0; b < 5; ++b) {
        if (!shape.present[b]) continue;
        std::string value = kValues[2 + b];
        if (b == shape.spansLine) value.insert(3, "\n");
        page += std::string("\t\t<ul><li class=\"mp6\">") + kLabels[b] + "：</li><li class=\"mp7\">" + value +
                "</li></ul>\n";
    }
    return page + "\t</div>\n</body></html>\n";
}

// Each block that is missing or spans a line leaves its own cell empty and no other; without the
// head block there is no row at all.
TEST(ReadResultRow, MissingOrBrokenBlocksLeaveTheirCellsEmpty) {
    std::vector<PageShape> shapes;
    shapes.push_back({});
    for (int b = 0; b < 5; ++b) {
        PageShape missing;
        missing.present[b] = false;
        shapes.push_back(missing);
        PageShape broken;
        broken.spansLine = b;
        shapes.push_back(broken);
    }
    shapes.push_back({true, {false, true, false, true, false}, -1});
    shapes.push_back({true, {false, false, false, false, false}, -1});
    shapes.push_back({true, {true, false, true, true, true}, 2});
    RegexMatcher matcher;
    for (const PageShape& shape : shapes) {
        const std::string page = CompanyPageOf(shape);
        SCOPED_TRACE(page);
        const std::optional<ResultRow> row = ReadResultRow(matcher, Utf8Text(page));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(TextToUtf8(row->fields[0]), kValues[0]);
        EXPECT_EQ(TextToUtf8(row->fields[1]), kValues[1]);
        for (int b = 0; b < 5; ++b) {
            const bool read = shape.present[b] && b != shape.spansLine;
            EXPECT_EQ(TextToUtf8(row->fields[2 + b]), read ? kValues[2 + b] : "") << kLabels[b];
        }
    }
    PageShape headless;
    headless.head = false;
    EXPECT_FALSE(ReadResultRow(matcher, Utf8Text(CompanyPageOf(headless))).has_value());
}

// Text after the company's block that trips the engine's limit at some start position does not
// cost the row the block already gave.
TEST(ReadResultRow, ALimitTrippedLaterKeepsTheFirstBlock) {
    std::string tail;  // head blocks without their end, on one line
    for (int i = 0; i < 600; ++i)
        tail += "<div class=\"mp4\"><b>x</b><br><br><span class=\"mtext\">y</span><br><br>";
    const std::string page = CompanyPageOf({}) + tail + "\n";
    RegexMatcher matcher;
    ASSERT_FALSE(matcher.ExecutePattern(DetailPattern(), Utf8Text(tail)))
        << "the tail alone must trip a limit";
    const std::optional<ResultRow> row = ReadResultRow(matcher, Utf8Text(page));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(TextToUtf8(row->fields[6]), kValues[6]);
}

TEST(ReadResultRow, OnlyTheFirstMatchCounts) {
    const std::string first = *demosite::CompanyPage(demosite::CompanyId("甲", 0));
    const std::string second = *demosite::CompanyPage(demosite::CompanyId("乙", 0));
    RegexMatcher matcher;
    const std::optional<ResultRow> row = ReadResultRow(matcher, Utf8Text(first + second));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(TextToUtf8(row->fields[0]), demosite::ExpectedCompany("甲", 0)[0]);
    EXPECT_FALSE(ReadResultRow(matcher, Text()).has_value());
}

TEST(IsMultipleOf, RemainderInDoublePrecision) {
    struct Case {
        int page;
        double divisor;
        bool multiple;
    } cases[] = {{4, 4, true}, {8, 4, true}, {1, 4, false}, {3, 4, false},     {5, 4, false},
                 {1, 1, true}, {6, 3, true}, {7, 3, false}, {199, 200, false}, {200, 200, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsMultipleOf(c.page, c.divisor), c.multiple) << c.page << " / " << c.divisor;
    }
}

}  // namespace
}  // namespace tarvolin::testing
