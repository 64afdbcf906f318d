// Runs against the real window, offscreen: the buttons start the crawl's routines as the program
// wires them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "CrawlTestSupport.h"
#include "RunWindowActions.h"
#include "SiteContent.h"
#include "TestSite.h"
#include "app/DetachedThreads.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "crawl/Recovery.h"
#include "crawl/RunControl.h"
#include "crawl/StartSearch.h"
#include "web/FetchPage.h"

namespace tarvolin::testing {
namespace {

// Each test gets a fresh site, a shared session and a shown window; TearDown ends whatever run is
// left before the window and session go.
class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateSharedSession();
        // Points TARVOLIN_SITE at this test's site before any run is started.
        site.Use();
        // Queued answers and the log outlive a test, so each test starts with none.
        MessageBoxes::ClearNextAnswers();
        MessageBoxes::ClearLog();
        window = std::make_unique<MainWindow>(RunWindowActions());
        window->show();
    }

    void TearDown() override {
        // Ending the run first, then releasing a held detail request, lets a worker parked in the
        // site return so the run can end; only then are the window and session destroyed.
        EndRunForExit();
        site.Release();
        // EXPECT rather than ASSERT so the window and session are still torn down after a
        // time-out.
        EXPECT_TRUE(WaitFor(RunEnded, 10000));
        EXPECT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }, 5000));
        window.reset();
        DestroySharedSession();
    }

    void Click(const char* button) {
        // Buttons are found by object name; the ASSERT returns only from Click, so a caller goes
        // on after a missing button.
        auto* push = window->findChild<QPushButton*>(QString::fromUtf8(button));
        ASSERT_NE(push, nullptr) << button;
        QTest::mouseClick(push, Qt::LeftButton);
    }
    void Start(const std::string& keyword) {
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(keyword));  // typed text; key clicks cannot carry Chinese
        Click("按钮_开始");
    }
    std::string Panel(int panel) { return window->PanelLabelText(panel).toStdString(); }
    bool WaitForPanel(int panel, const std::string& text) {
        return WaitFor([&] { return Panel(panel) == text; }, 10000);
    }
    bool WaitForHeld() {
        // A time-out of 0 makes each poll a plain check of whether the held request has arrived.
        return WaitFor([&] { return site.WaitForHeld(0); }, 10000);
    }
    std::vector<std::vector<std::string>> SortedRows() {
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < window->RowCount(); ++row) {
            std::vector<std::string> cells;
            // Seven columns per row; sorting makes the comparison independent of the order in
            // which details arrive.
            for (int column = 0; column < 7; ++column)
                cells.push_back(TextToUtf8(window->CellText(row, column)));
            rows.push_back(std::move(cells));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    TestSite site;
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowRunTest, WholeRunFillsTheListAndReportsTheEnd) {
    const std::string keyword = "灯具@pages=2";
    // Queued before Start because the closing box appears only when the run ends.
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // the closing message
    Start(keyword);
    ASSERT_TRUE(WaitFor(RunEnded, 20000));

    const demosite::Catalogue catalogue = demosite::CatalogueFor(keyword, {});
    std::vector<std::vector<std::string>> expected;
    // The expected rows come from the demo catalogue for the same keyword, one per company.
    for (int n = 0; n < catalogue.total; ++n) {
        const demosite::CompanyFields fields = demosite::ExpectedCompany(keyword, n);
        expected.emplace_back(fields.begin(), fields.end());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedRows(), expected);

    const std::string total = std::to_string(catalogue.total);
    EXPECT_EQ(Panel(0), "状态：运行完毕！");
    EXPECT_EQ(Panel(1), "搜索结果：" + total + "条");
    EXPECT_EQ(Panel(2), "成功获取：" + total + "条");
    EXPECT_EQ(window->ClockPeriod(), 0);
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text.toStdString(),
              "搜索完毕！共搜索到：【" + std::to_string(expected.size()) + " 】条数据！！");
    EXPECT_EQ(log[0].caption, QStringLiteral("信息："));
}

TEST_F(WindowRunTest, PauseAndContinueButtons) {
    // With the second detail request held, exactly one row is listed before Pause is pressed.
    site.HoldDetail(2);
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // the closing message
    Start("按钮@total=6");
    ASSERT_TRUE(WaitForHeld());
    Click("按钮_暂停搜索");
    ASSERT_TRUE(WaitForPanel(0, "状态：暂停中"));
    for (const WorkerHandle& worker : RunState::Instance().WorkersSnapshot()) {
        // Each worker counts exactly one suspension from the single Pause press.
        EXPECT_EQ(worker->Control().Suspensions(), 1);
    }
    site.Release();
    // The predicate is never true, so this only lets 300 ms pass; the result is ignored.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(window->RowCount(), 1);  // held although the stalled answer came
    // Paused workers send no further detail request once the held one is answered.
    EXPECT_EQ(site.DetailRequests(), 2);

    Click("按钮_继续搜索");
    ASSERT_TRUE(WaitFor(RunEnded, 10000));
    EXPECT_EQ(window->RowCount(), 6);
    EXPECT_EQ(Panel(0), "状态：运行完毕！");
}

TEST_F(WindowRunTest, StopButtonEndsTheRun) {
    // The third request is held, so two rows are listed and the stop comes while the third is
    // pending.
    site.HoldDetail(3);
    Start("停止@total=10");
    ASSERT_TRUE(WaitForHeld());
    const std::vector<WorkerHandle> workers = RunState::Instance().WorkersSnapshot();
    Click("按钮_停止搜索");
    ASSERT_TRUE(WaitForPanel(0, "状态：结束中"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return RunEnded() && std::all_of(workers.begin(), workers.end(),
                                             [](const WorkerHandle& w) { return w->Finished(); });
        },
        5000));
    // Stopping drops every worker, and no message box is shown, unlike a run that finishes.
    EXPECT_EQ(RunState::Instance().WorkerCount(), 0);
    EXPECT_EQ(window->RowCount(), 2);
    // After a stop the clock period is 1000, where a finished run leaves 0.
    EXPECT_EQ(window->ClockPeriod(), 1000);
    EXPECT_TRUE(MessageBoxes::Log().empty());
}

// Closing the window in the middle of a page stops the run; its threads end although the site
// never answers the transfer in progress.
TEST_F(WindowRunTest, ClosingDuringARunStopsIt) {
    site.HoldDetail(3);
    Start("关闭@total=10");
    ASSERT_TRUE(WaitForHeld());
    const std::vector<WorkerHandle> workers = RunState::Instance().WorkersSnapshot();
    // Taken before closing so the test can check that these workers finished, not just that the
    // list is empty.
    ASSERT_EQ(workers.size(), 10u);
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // "欢迎使用！"
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(WaitFor(
        [&] {
            return RunEnded() && std::all_of(workers.begin(), workers.end(),
                                             [](const WorkerHandle& w) { return w->Finished(); });
        },
        5000));
    // Closing sends no detail request beyond the held third one.
    EXPECT_EQ(site.DetailRequests(), 3);
}

// Interrupted runs' rows are offered back in one question that lists them all: Yes lists every
// run's rows in their order; none of them is asked about again. A single run gets a sentence of
// its own with its start time.
TEST_F(WindowRunTest, InterruptedRunsAreOfferedBackInOneQuestion) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvolin-recovery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "harvest.sqlite3").string();
    // ASSERT inside the lambda leaves only the lambda; the outer checks then fail on missing runs.
    const auto crash = [&](const std::vector<const char*>& keywords) {
        // Runs whose program went away: the store object goes without ending them.
        HarvestStore crashed;
        ASSERT_EQ(crashed.Open(path).kind, StoreOpening::Ok);
        for (const char* keyword : keywords) {
            const RunId run = crashed.BeginRun(Utf8Text(keyword), site.Address());
            ASSERT_NE(run, 0);
            for (int i = 1; i <= 2; ++i) {
                StoredFields fields;
                for (int f = 0; f < kStoredFieldCount; ++f)
                    fields[f] =
                        Utf8Text(std::string(keyword) + "公司" + std::to_string(i) + "-" + std::to_string(f));
                ASSERT_TRUE(crashed.AppendRow(run, i, Utf8Text("http://site/" + std::to_string(i)), fields));
            }
        }
    };
    crash({"灯具", "五金", "机械"});
    {
        HarvestStore store;
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
        MessageBoxes::SetNextAnswer(BoxAnswer::Yes);
        // Yes puts every offered run's rows into the window, in run order and then row order.
        OfferInterruptedRuns(*window, store);

        const auto log = MessageBoxes::Log();
        ASSERT_EQ(log.size(), 1u) << "one question for every run";
        const std::string text = log[0].text.toStdString();
        EXPECT_EQ(log[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(log[0].icon, BoxIcon::Question);
        EXPECT_NE(text.find("有 3 次搜索意外中断了"), std::string::npos) << text;
        for (const char* keyword : {"灯具", "五金", "机械"})
            EXPECT_NE(text.find(std::string("  ") + keyword + "  2 条"), std::string::npos) << text;
        EXPECT_NE(text.find("历史记录"), std::string::npos) << text;
        EXPECT_LT(text.find("灯具"), text.find("机械")) << "oldest first";
        ASSERT_EQ(window->RowCount(), 6);
        const char* expected[] = {"灯具公司1-0", "灯具公司2-0", "五金公司1-0",
                                  "五金公司2-0", "机械公司1-0", "机械公司2-0"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(TextToUtf8(window->CellText(i, 0)), expected[i]);

        MessageBoxes::ClearLog();
        // The same store asked again offers nothing, because answering marks the runs offered.
        OfferInterruptedRuns(*window, store);
        EXPECT_TRUE(MessageBoxes::Log().empty()) << "each run is offered once";
    }

    // A run crashed after the first three were answered is offered alone, in the single-run
    // wording.
    crash({"阀门"});
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    MessageBoxes::ClearLog();
    // More calls the history callback once, marks the run offered and lists no rows.
    MessageBoxes::SetNextAnswer(BoxAnswer::More);
    int historyShown = 0;
    OfferInterruptedRuns(*window, store, [&] { ++historyShown; });
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 1u);
    const std::string text = log[0].text.toStdString();
    EXPECT_EQ(text.rfind("上次关于 阀门 的搜索（开始于 20", 0), 0u) << text;
    EXPECT_NE(text.find("）意外中断了，数据库里保存着它的 2 条数据。\r\n要把这些数据放回列表吗？"),
              std::string::npos)
        << text;
    EXPECT_EQ(log[0].moreButton, QStringLiteral("历史记录…"));
    EXPECT_EQ(historyShown, 1);
    EXPECT_EQ(store.RunsToOffer(), std::vector<RunRecord>()) << "answered, so offered";
    EXPECT_EQ(window->RowCount(), 6) << "the history lists nothing by itself";
    std::filesystem::remove_all(folder);
}

// A damaged store is moved aside at start-up, and the window says where to.
TEST_F(WindowRunTest, ADamagedStoreIsMovedAsideAndTheUserTold) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvolin-damaged-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "harvest.sqlite3").string();
    // The file is filled with bytes that are no database, so Open must report MovedAside.
    std::FILE* garbage = std::fopen(path.c_str(), "wb");
    ASSERT_NE(garbage, nullptr);
    std::fputs("not a database, only some bytes of something else entirely", garbage);
    std::fclose(garbage);

    HarvestStore store;
    const StoreOpening opening = store.Open(path);
    ASSERT_EQ(opening.kind, StoreOpening::MovedAside);
    // opening.detail names where the file went, and the window's box must quote it.
    EXPECT_TRUE(std::filesystem::exists(opening.detail)) << "nothing is deleted";
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);
    ReportStoreOpening(*window, opening);
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.toStdString().find(opening.detail), std::string::npos);
    EXPECT_EQ(log[0].icon, BoxIcon::Exclamation);
    std::filesystem::remove_all(folder);
}

// Closing the window while a page of 10,000 links is being harvested returns at once, and every
// thread of the program can be ended within a second.
TEST_F(WindowRunTest, ClosingDuringAPageOfTenThousandLinksIsPrompt) {
    // Every search, whatever its page, is answered with the same page of 10000 company links.
    const std::string page = ResultPageWith(1, "10000", CompanyLinks(site, 10000));
    site.OverrideSearch(
        [page](const TestSite::SearchRequest&, int) { return std::optional<std::string>(page); });
    Start("灯具");
    // Twenty rows show the run is well inside the page when the window closes.
    ASSERT_TRUE(WaitFor([&] { return window->RowCount() >= 20; }, 20000));
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // "欢迎使用！"
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(window->close());
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_TRUE(platform::StopAllControlledThreads(std::chrono::seconds(1)));
}

// Random presses of Pause, Continue, Stop and Start from another thread, as a restless user would
// make them, during runs of many pages. Afterwards the window answers, a new run harvests, and
// every thread of the program can be ended at once.
TEST_F(WindowRunTest, StormOfControlPressesLeavesTheProgramSound) {
    // The seed is traced with each failure so a failing run can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"));
    edit->setText(QStringLiteral("风暴@pages=40"));
    const char* buttons[] = {"按钮_开始", "按钮_暂停搜索", "按钮_继续搜索", "按钮_停止搜索"};
    std::vector<QPushButton*> pushes;
    for (const char* name : buttons)
        pushes.push_back(window->findChild<QPushButton*>(QString::fromUtf8(name)));

    std::atomic<bool> storming{true};
    std::atomic<int> presses{0};
    std::thread user([&] {
        // The thread's generator is seeded from the main one, so button choice and spacing follow
        // the traced seed, though thread timing still varies.
        std::mt19937 local(random());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            QPushButton* push = pushes[local() % pushes.size()];
            // A queued invocation runs the click on the GUI thread, so the widgets are only
            // touched there while this thread just schedules presses.
            QMetaObject::invokeMethod(push, &QPushButton::click, Qt::QueuedConnection);
            ++presses;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + local() % 40));
        }
        storming = false;
    });
    Click("按钮_开始");
    EXPECT_TRUE(WaitFor([&] { return !storming.load(); }, 20000));
    user.join();
    EXPECT_GT(presses.load(), 50);

    // The window still answers, and a Stop ends whatever the storm left running.
    Click("按钮_继续搜索");
    Click("按钮_继续搜索");
    Click("按钮_停止搜索");
    EXPECT_TRUE(WaitFor(RunEnded, 5000));
    EXPECT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }, 5000));
    EXPECT_EQ(RunState::Instance().WorkerCount(), 0);

    // The storm's rows stay in the list, so the new run must add exactly its three.
    const int rowsBefore = window->RowCount();
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // the closing message
    Start("再来@total=3");
    ASSERT_TRUE(WaitFor(RunEnded, 10000)) << "a run after the storm did not end";
    EXPECT_EQ(window->RowCount(), rowsBefore + 3);
    EXPECT_EQ(Panel(0), "状态：运行完毕！");

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(platform::StopAllControlledThreads(std::chrono::seconds(1)))
        << "a thread of the program would hold up its end";
}

// Nothing answers at the site's address: the window says why in a box, never that the keyword
// found nothing, and the clock stops.
TEST_F(WindowRunTest, AnUnreachableSiteIsToldWithItsReason) {
    // Overrides the address SetUp set with a loopback port where nothing listens.
    const int port = UnusedLoopbackPort();
    ::setenv("TARVOLIN_SITE", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);
    Start("灯具");
    ASSERT_TRUE(WaitFor(RunEnded, 20000)) << MessageBoxes::Log().size() << " " << Panel(0);
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 1u);
    const std::string text = log[0].text.toStdString();
    // The box must give the fetch failure with the address, never the no-results text.
    EXPECT_EQ(text.find("没有搜索到"), std::string::npos) << text;
    EXPECT_NE(text.find("无法获取搜索结果页"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << text;
    EXPECT_EQ(window->ClockPeriod(), 0);
    EXPECT_EQ(Panel(0), "状态：搜索失败");
}

}  // namespace
}  // namespace tarvolin::testing
