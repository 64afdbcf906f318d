/*
 * Each test drives a whole search run through the fixture's in-memory window and the test site: it
 * sets the keyword, calls StartSearch and waits until RunEnded reports that the run and its thread
 * have ended. It then compares the listed rows, the status panels, the message boxes and the clock
 * period with what the site's catalogue for that keyword implies. The site's Searches and
 * DetailRequests record every request the run made. OverrideSearch and OnSearch replace or watch
 * result pages, so a test can shape what the run sees or change the window while a request is
 * served.
 */
#include <chrono>

#include "RunFixture.h"

namespace tarvolin::testing {
namespace {

using SearchRunTest = RunFixture;

constexpr const char* kEndedText = "状态：运行完毕！";
constexpr const char* kHintPlain = "温馨提醒：【表格里单击鼠标右键，可以弹出菜单】";
constexpr const char* kHintFourth = "温馨提醒：  【推荐在网速较好的时候使用！！】";

// Builds the closing box text for a row count. The text keeps a space before 】, so FinalMessage(5)
// gives "搜索完毕！共搜索到：【5 】条数据！！".
std::string FinalMessage(int rows) {
    return "搜索完毕！共搜索到：【" + std::to_string(rows) + " 】条数据！！";
}

// The earlier row and the batch offset of 7 are set before the start, to show that the run appends
// after existing rows and resets the offset to 0 once it completes.
TEST_F(SearchRunTest, HarvestsEveryCompanyOfEveryPage) {
    const std::string keyword = "灯具@pages=2";
    const demosite::Catalogue catalogue = demosite::CatalogueFor(keyword, {});
    controls.AddRow({U("earlier run")});
    RunState::Instance().batchExportOffset = 7;

    controls.SetKeyword(U(keyword));
    StartSearch(controls);
    StartSearch(controls);  // a run is under way: ignored
    ASSERT_TRUE(WaitUntil(RunEnded));

    auto rows = controls.Utf8Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()[0], "earlier run");
    // The earlier row must stay first. The rest are sorted, as SiteRows is, so the check does not
    // depend on the order in which companies were added.
    rows.erase(rows.begin());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, SiteRows(keyword));

    const std::string total = std::to_string(catalogue.total);
    EXPECT_EQ(controls.PanelHistory(0).front(), "状态：运行中");
    EXPECT_EQ(controls.Panel(0), kEndedText);
    EXPECT_EQ(controls.Panel(1), "搜索结果：" + total + "条");
    EXPECT_EQ(controls.Panel(2), "成功获取：" + total + "条");
    // A run that completes leaves the clock at period 0, whereas a run that ends with no results
    // leaves it at 1000.
    EXPECT_EQ(controls.ClockPeriod(), 0);
    ASSERT_EQ(controls.BoxTexts().size(), 1u);
    EXPECT_EQ(controls.BoxTexts().back(), FinalMessage(controls.RowCount()));  // earlier rows included
    EXPECT_EQ(controls.ScrolledRow(), controls.RowCount() - 1);
    EXPECT_EQ(RunState::Instance().batchExportOffset, 0);
    EXPECT_EQ(RunState::Instance().pendingWorkers, 0);
    EXPECT_EQ(RunState::Instance().WorkerCount(), 0);
    EXPECT_EQ(RunState::Instance().DetailUrlCount(), 0);

    // Twice the first address, then every page once; the redirected links were followed.
    const auto searches = site.Searches();
    ASSERT_EQ(searches.size(), 4u);
    const int pages[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(searches[i].keyword, keyword);
        EXPECT_EQ(searches[i].page, pages[i]);
    }
    EXPECT_EQ(site.DetailRequests(), catalogue.total);
    // Company pages were requested one at a time, never two at once.
    EXPECT_EQ(site.MaxDetailsInFlight(), 1);
}

// The refusal comes before anything starts: one exclamation box, no status panel, no clock and no
// request to the site.
TEST_F(SearchRunTest, EmptyKeywordStartsNothing) {
    controls.SetKeyword(Text());
    StartSearch(controls);
    ASSERT_EQ(controls.Boxes().size(), 1u);
    EXPECT_EQ(TextToUtf8(controls.Boxes()[0].text), "请先输入搜索关键字！！");
    EXPECT_EQ(controls.Boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_FALSE(SearchUnderWay());
    EXPECT_EQ(controls.ClockPeriod(), 0);
    EXPECT_TRUE(controls.PanelHistory(0).empty());
    EXPECT_TRUE(site.Searches().empty());
}

// Pages whose markers the run cannot see end it with the no-results message; the clock goes on
// and the batch offset stays.
TEST_F(SearchRunTest, NoResultsLeavesClockRunning) {
    struct Case {
        const char* keyword;
        // A null override leaves the site's own page for that keyword in place.
        TestSite::SearchOverride page;
    } cases[] = {
        {"无此公司@none", nullptr},
        {"短页",
         [](const TestSite::SearchRequest&, int) {
             return std::optional<std::string>("<html>页次: 1/3&nbsp;&nbsp;总数: 75&nbsp;&nbsp;</html>");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // A fresh window for each case keeps the boxes and panels of the earlier case out of the
        // checks.
        RecordingControls window;
        site.OverrideSearch(c.page);
        RunState::Instance().batchExportOffset = 5;
        // The site's record spans both cases, so requests are counted from the size it had before
        // this case.
        const std::size_t searchesBefore = site.Searches().size();
        window.SetKeyword(U(c.keyword));
        StartSearch(window);
        ASSERT_TRUE(WaitUntil(RunEnded));

        ASSERT_EQ(window.BoxTexts().size(), 1u);
        EXPECT_EQ(window.BoxTexts()[0], std::string("没有搜索到关于 ") + c.keyword + " 的结果！！");
        EXPECT_EQ(window.Boxes()[0].icon, BoxIcon::None);
        EXPECT_EQ(window.Panel(0), "暂停中");
        EXPECT_EQ(window.Panel(1), "搜索结果：条");
        EXPECT_EQ(window.ClockPeriod(), 1000);
        EXPECT_EQ(RunState::Instance().batchExportOffset, 5);
        EXPECT_EQ(site.Searches().size() - searchesBefore, 2u);
        EXPECT_EQ(window.RowCount(), 0);
    }
}

TEST_F(SearchRunTest, LinksOfSpacesStartNoWorkerAndThePageStillWaits) {
    site.OverrideSearch([](const TestSite::SearchRequest&, int) {
        // Three links that are empty or only spaces: none of them may start a worker, yet the page
        // still waits on its workers.
        return std::optional<std::string>(ResultPageWith(1, "3", {"   ", " ", ""}));
    });
    const auto started = std::chrono::steady_clock::now();
    StartAndFinish("空格");
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(site.DetailRequests(), 0);
    EXPECT_EQ(controls.Panel(2), "成功获取：0条");
    EXPECT_EQ(controls.Panel(0), kEndedText);
    EXPECT_EQ(controls.BoxTexts().back(), FinalMessage(0));
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));  // the page's one poll of its workers
    EXPECT_GE(controls.PumpCount(), 1);
}

// Eight pages give ten searches: the first address twice, then each page once, as in the two-page
// run. Panel 3 records one hint per page, with kHintFourth on pages 4 and 8.
TEST_F(SearchRunTest, HintsFollowThePageNumber) {
    site.OverrideSearch([](const TestSite::SearchRequest&, int) {
        return std::optional<std::string>(ResultPageWith(8, "0", {}));
    });
    StartAndFinish("提示");
    const std::vector<std::string> expected = {kHintPlain, kHintPlain, kHintPlain, kHintFourth,
                                               kHintPlain, kHintPlain, kHintPlain, kHintFourth};
    EXPECT_EQ(controls.PanelHistory(3), expected);
    EXPECT_EQ(site.Searches().size(), 10u);
}

// Each step reads the edit box anew: the second request, the page addresses and the no-results
// message follow edits made while the first two requests run.
TEST_F(SearchRunTest, KeywordEditedDuringTheFirstRequests) {
    for (const bool results : {true, false}) {
        SCOPED_TRACE(results ? "with results" : "without results");
        RecordingControls window;
        const std::size_t before = site.Searches().size();
        // Indexes count every search the site has served, so the edits land on this case's first
        // and second requests only when offset by before.
        site.OnSearch([&window, before](const TestSite::SearchRequest&, int index) {
            if (index == static_cast<int>(before)) window.SetKeyword(U("乙@total=3"));
            if (index == static_cast<int>(before) + 1) window.SetKeyword(U("丙@total=2"));
        });
        // A page without the result markers turns the run into a no-results run after its first
        // two requests.
        site.OverrideSearch(results ? TestSite::SearchOverride() : [](const TestSite::SearchRequest&, int) {
            return std::optional<std::string>("<html>nothing</html>");
        });
        window.SetKeyword(U("甲@total=4"));
        StartSearch(window);
        ASSERT_TRUE(WaitUntil(RunEnded));
        // The callback holds a reference to this iteration's window, which is destroyed at the end
        // of the loop body, so it must be removed first.
        site.OnSearch(nullptr);

        const auto searches = site.Searches();
        ASSERT_GE(searches.size(), before + 2);
        EXPECT_EQ(searches[before].keyword, "甲@total=4");
        EXPECT_EQ(searches[before + 1].keyword, "乙@total=3");
        if (results) {
            // With results, the third request already uses the keyword edited during the second
            // request, and it asks for page 1.
            ASSERT_EQ(searches.size(), before + 3);
            EXPECT_EQ(searches[before + 2].keyword, "丙@total=2");
            EXPECT_EQ(searches[before + 2].page, 1);
            EXPECT_EQ(window.Panel(1), "搜索结果：3条");  // from the second request
            EXPECT_EQ(window.RowCount(), 2);              // the companies of the page of 丙
        } else {
            EXPECT_EQ(searches.size(), before + 2);
            ASSERT_EQ(window.BoxTexts().size(), 1u);
            EXPECT_EQ(window.BoxTexts()[0], "没有搜索到关于 丙@total=2 的结果！！");
        }
    }
}

// A refused export (it leaves the outcome at 0 on an empty list) does not hold the run; the
// interval is read after every page.
TEST_F(SearchRunTest, BatchExportEveryNPages) {
    std::vector<int> calls;
    SetBatchExportHook([&calls](Controls&, int pages, bool) {
        calls.push_back(pages);
        RunState::Instance().exportOutcome = 0;
    });
    site.OverrideSearch([](const TestSite::SearchRequest&, int) {
        return std::optional<std::string>(ResultPageWith(2, "0", {}));
    });
    // With the item "1", the hook is called after each of the two pages, each time with 1.
    controls.SetAutoExportItem(U("1"));
    StartAndFinish("导出");
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(controls.Panel(0), kEndedText);

    calls.clear();
    // This item text leads to no export call at all during a two-page run.
    controls.SetAutoExportItem(U("1代表25条数据"));
    StartAndFinish("导出");
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace tarvolin::testing
