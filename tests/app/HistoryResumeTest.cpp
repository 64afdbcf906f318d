// 继续 in the history: a stopped run goes on in the window as a run started there does, and only
// the companies it has not stored are fetched.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "StoreWindowFixture.h"

namespace tarvolin::testing {
namespace {

class HistoryResumeTest : public StoreWindowTest {
protected:
    void Click(const char* button) {
        auto* push = window->findChild<QPushButton*>(QString::fromUtf8(button));
        ASSERT_NE(push, nullptr) << button;
        QTest::mouseClick(push, Qt::LeftButton);
    }
    // Stops the run once the held detail request has come, and waits for its end.
    void StopAtHeld() {
        ASSERT_TRUE(WaitFor([&] { return site.WaitForHeld(0); }));
        Click("按钮_停止搜索");
        ASSERT_TRUE(WaitFor(RunEnded));
        site.Release();
    }
    RunRecord OnlyRun() {
        const std::vector<RunRecord> runs = store->Runs();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? RunRecord() : runs.front();
    }
    void Resume() {
        history->SelectRuns({OnlyRun().id});
        QPushButton* resume = history->Button(QStringLiteral("继续"));
        // The dialog hears of the run's end itself.
        ASSERT_TRUE(WaitFor([&] { return resume->isEnabled(); }));
        resume->click();
    }
};

TEST_F(HistoryResumeTest, AStoppedRunGoesOnWithPauseAndStopAndFetchesOnlyWhatIsMissing) {
    constexpr int kCompanies = 10;
    // A run stopped while its fourth company page loads: three stored.
    site.HoldDetail(4);
    History();  // open before the run: it shows the run as it starts
    window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"))
        ->setText(QStringLiteral("继续@total=10"));
    Click("按钮_开始");
    EXPECT_TRUE(WaitFor([&] {
        return history->Table()->rowCount() == 1 &&
               history->Table()->item(0, 3)->text() == QStringLiteral("运行中");
    }));
    StopAtHeld();
    ASSERT_EQ(OnlyRun().rowCount, 3);
    ASSERT_EQ(site.DetailRequests(), 4);
    window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"))->clear();

    // Taken up from the history, and stopped again at its third company page.
    EXPECT_TRUE(WaitFor([&] { return history->Table()->item(0, 3)->text() == QStringLiteral("已停止"); }));
    site.HoldDetail(7);
    Resume();
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"))->text(),
              QStringLiteral("继续@total=10"));
    EXPECT_EQ(Panel(0), "状态：运行中");
    EXPECT_EQ(window->ClockPeriod(), 1000);
    EXPECT_FALSE(history->Button(QStringLiteral("继续"))->isEnabled()) << "one run at a time";
    StopAtHeld();
    EXPECT_EQ(OnlyRun().outcome, RunOutcome::Stopped);
    EXPECT_EQ(OnlyRun().rowCount, 5);

    // Taken up again: paused at its second page, it holds; continued, it ends.
    const int requestsBefore = site.DetailRequests();
    site.HoldDetail(requestsBefore + 2);
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);  // the closing message
    Resume();
    ASSERT_TRUE(WaitFor([&] { return site.WaitForHeld(0); }));
    Click("按钮_暂停搜索");
    ASSERT_TRUE(WaitFor([&] { return Panel(0) == "状态：暂停中"; }));
    site.Release();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(OnlyRun().rowCount, 6) << "held although the page came";
    Click("按钮_继续搜索");
    ASSERT_TRUE(WaitFor(RunEnded));

    EXPECT_EQ(site.DetailRequests() - requestsBefore, kCompanies - 5)
        << "stored companies are not fetched again";
    const RunRecord run = OnlyRun();
    EXPECT_EQ(run.outcome, RunOutcome::Finished);
    EXPECT_EQ(run.rowCount, kCompanies);
    EXPECT_EQ(window->RowCount(), kCompanies) << "each part listed as it came";
    // The history shows the end by itself.
    EXPECT_TRUE(WaitFor([&] { return history->Table()->item(0, 3)->text() == QStringLiteral("完成"); }));
    EXPECT_EQ(history->Table()->item(0, 4)->text(), QString::number(kCompanies));
}

}  // namespace
}  // namespace tarvolin::testing
