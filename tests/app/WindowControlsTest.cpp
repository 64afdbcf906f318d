/*
 * Checks that MainWindow's control calls work from any thread. Calls made from a plain thread
 * reach the widgets and read them back. A message box asked for by a background thread stays
 * non-modal, leaves the window working and gives back the clicked button as a BoxAnswer. Such a
 * box is also answered when its thread is stopped or the window closes, and queued answers stand
 * in for boxes in order. OnBackgroundThread lets a test body run off the window thread while the
 * test thread keeps serving events. The last test walks SetClockPeriod through a table of set and
 * expected values.
 */
#include <QAbstractButton>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <future>

#include "WindowFixture.h"
#include "app/ResultListView.h"

namespace tarvolin::testing {
namespace {

using ControlsTest = WindowTest;

// Runs the body on a plain thread while the window thread serves its event loop until it is done.
template <class F>
auto OnBackgroundThread(F body) {
    // The loop runs on the test thread. Without exec below, a body whose window calls need that
    // thread would wait forever.
    QEventLoop loop;
    auto task = std::async(std::launch::async, [&] {
        struct QuitLoop {
            QEventLoop& loop;
            // The quit is posted from a destructor, so it is sent even if body throws. Because it
            // is queued, it is also handled if body ends before exec starts: the event waits and
            // stops the loop once the loop runs.
            ~QuitLoop() { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); }
        } quit{loop};
        return body();
    });
    loop.exec();
    // get gives the body's result, or rethrows what the body threw, after the loop has stopped.
    return task.get();
}

TEST_F(ControlsTest, BackgroundThreadAppendsRowsAndReadsTheWindow) {
    Open().show();
    window->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"))->setText(QStringLiteral("五金"));
    const bool sameOnCaller = OnBackgroundThread([&] {
        bool ok = window->Caption() == "Tarvolin1.3"_t && window->KeywordText() == "五金"_t &&
                  window->SelectedAutoExportItem() == "默认不自动导出"_t;
        for (int i = 0; i < 40; ++i) {
            const int row = window->AppendRow();
            // Once ok turns false it stays false through the ands below, so one wrong row index or
            // read fails the single check made on the test thread.
            ok = ok && row == i;
            for (int column = 0; column < 7; ++column)
                window->SetCell(row, column, "公司"_t + IntToText(i) + "-"_t + IntToText(column));
            window->ScrollRowIntoView(row);
        }
        window->SetPanelText(3, "温馨提醒：第2页"_t);
        ok = ok && window->RowCount() == 40 && window->CellText(39, 6) == "公司39-6"_t;
        // Reading past the last row (40) or the last column (7) gives empty text rather than
        // failing.
        ok = ok && window->CellText(40, 0).empty() && window->CellText(0, 7).empty();
        window->PumpMessages();  // nothing to do on a thread without a window
        return ok;
    });
    EXPECT_TRUE(sameOnCaller);
    // The model already holds all 40 rows once the loop has ended, so each background call had
    // taken effect before it returned.
    QAbstractItemModel* model = window->List()->model();
    ASSERT_EQ(model->rowCount(), 40);
    EXPECT_EQ(model->data(model->index(17, 4)).toString(), QStringLiteral("公司17-4"));
    EXPECT_EQ(window->PanelLabelText(3), QStringLiteral("温馨提醒：第2页"));
    OnBackgroundThread([&] { window->DeleteAllRows(); });
    EXPECT_EQ(model->rowCount(), 0);
}

// On the window thread the calls act at once, so each value can be read on the next line without
// serving events.
TEST_F(ControlsTest, CallsFromTheWindowThreadRunAtOnce) {
    Open();
    EXPECT_EQ(window->AppendRow(), 0);
    window->SetCell(0, 1, "张三"_t);
    EXPECT_EQ(window->CellText(0, 1), "张三"_t);
    window->SetPanelText(0, "状态：运行中"_t);
    EXPECT_EQ(window->PanelLabelText(0), QStringLiteral("状态：运行中"));
    window->SetPanelText(9, "ignored"_t);  // no such panel
}

TEST_F(ControlsTest, BackgroundBoxLeavesTheWindowUsableAndReturnsTheButtonClicked) {
    Open().show();
    std::atomic<bool> asked{false};
    auto answer = std::async(std::launch::async, [&] {
        asked = true;
        return window->ShowMessage({"搜索完毕！"_t, {}, BoxButtons::YesNo, BoxIcon::Question, false});
    });
    QMessageBox* box = nullptr;
    // qWaitFor serves events while it polls, which lets the window thread put up the box that the
    // async thread asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }, 5000));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("信息："));
    EXPECT_EQ(box->text(), QStringLiteral("搜索完毕！"));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    // The box is non-modal and no modal widget is active, so the window keeps taking input while
    // the asking thread waits.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Kept in front of the window (a box behind it would leave the run waiting unseen).
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), window->windowHandle());

    // While the box waits, the window goes on serving other threads and its own handlers.
    const int rows = OnBackgroundThread([&] {
        window->SetCell(window->AppendRow(), 0, "公司"_t);
        return window->RowCount();
    });
    EXPECT_EQ(rows, 1);
    // A single tick moves the clock from zero to one second, which the fifth panel shows as
    // 0时0分1秒.
    window->ClockTick();
    EXPECT_EQ(window->PanelLabelText(4), QStringLiteral("运行时间:0时0分1秒"));
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(answer.get(), BoxAnswer::Yes);
    EXPECT_TRUE(QTest::qWaitFor([] { return OpenBox() == nullptr; }, 5000));
}

// Closing a Yes/No box without pressing a button answers No.
TEST_F(ControlsTest, BackgroundBoxClosedByHandIsAnsweredNo) {
    Open().show();
    auto answer = std::async(std::launch::async, [&] {
        return window->ShowMessage(
            {"版本有更新了"_t, "版本更新提醒！"_t, BoxButtons::YesNo, BoxIcon::Question, false});
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }, 5000));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("版本更新提醒！"));
    box->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(answer.get(), BoxAnswer::No);
}

TEST_F(ControlsTest, AThirdButtonBesideYesAndNoIsAnsweredMore) {
    Open().show();
    auto answer = std::async(std::launch::async, [&] {
        MessageBoxSpec spec;
        spec.text = "恢复？"_t;
        spec.buttons = BoxButtons::YesNo;
        // moreButton adds a button that is not a standard one, so it is found below by its text,
        // and clicking it answers More.
        spec.moreButton = "历史记录…"_t;
        return window->ShowMessage(spec);
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }, 5000));
    QAbstractButton* more = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("历史记录…")) more = button;
    ASSERT_NE(more, nullptr);
    EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
    EXPECT_NE(box->button(QMessageBox::No), nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(answer.get(), BoxAnswer::More);
}

TEST_F(ControlsTest, StopOfTheAskingThreadClosesItsBox) {
    Open().show();
    std::atomic<int> answer{-1};
    auto asking = platform::ControlledThread::Start([&] {
        answer = static_cast<int>(
            window->ShowMessage({"没有搜索到"_t, {}, BoxButtons::YesNo, BoxIcon::None, false}));
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenBox() != nullptr; }, 5000));
    // Stopping the asking thread closes its box and answers No for this Yes/No box, which lets the
    // thread finish.
    asking->Control().RequestStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asking->Finished(); }, 5000));
    EXPECT_EQ(answer, static_cast<int>(BoxAnswer::No));
    EXPECT_TRUE(QTest::qWaitFor([] { return OpenBox() == nullptr; }, 5000));
    EXPECT_TRUE(asking->Join(std::chrono::seconds(1)));

    // A thread already stopped gets its answer without a box.
    MessageBoxes::ClearLog();
    // The stop is requested before asking, so no box is shown or logged, and this Ok box answers
    // Ok at once.
    auto stopped = platform::ControlledThread::Start([&] {
        platform::CurrentThreadControl()->RequestStop();
        answer = static_cast<int>(window->ShowMessage({"完毕"_t, {}, BoxButtons::Ok, BoxIcon::None, false}));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped->Finished(); }, 5000));
    EXPECT_EQ(answer, static_cast<int>(BoxAnswer::Ok));
    EXPECT_TRUE(MessageBoxes::Log().empty());
}

TEST_F(ControlsTest, BoxStillOpenWhenTheWindowClosesAnswersItsThread) {
    Open().show();
    auto answer = std::async(std::launch::async, [&] {
        return window->ShowMessage({"搜索完毕！"_t, {}, BoxButtons::Ok, BoxIcon::None, false});
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return OpenBox() != nullptr; }, 5000));
    window->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(answer.get(), BoxAnswer::Ok);
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(ControlsTest, QueuedAnswersReachBackgroundBoxesInOrder) {
    Open();
    // Queued answers are taken in the order they were set, Yes then No, and each one still adds a
    // log entry.
    MessageBoxes::SetNextAnswer(BoxAnswer::Yes);
    MessageBoxes::SetNextAnswer(BoxAnswer::No);
    const auto answers = OnBackgroundThread([&] {
        const MessageBoxSpec ask{"问"_t, {}, BoxButtons::YesNo, BoxIcon::Question, false};
        const BoxAnswer first = window->ShowMessage(ask);
        return std::pair(first, window->ShowMessage(ask));
    });
    EXPECT_EQ(answers, std::pair(BoxAnswer::Yes, BoxAnswer::No));
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 2u);
    // The logged box is not modal because it was asked for from a background thread.
    EXPECT_FALSE(log[0].modal);
}

TEST_F(ControlsTest, ClockPeriodFollowsItsRules) {
    Open();
    struct Step {
        int set;
        int period;
    };
    // Each pair gives a set value and the period expected after it: 0 gives 0, 1000 gives 1000 and
    // stays 1000 when set again, 500 gives 500, and both 0 and -3 give 0.
    const Step steps[] = {{0, 0}, {1000, 1000}, {1000, 1000}, {500, 500}, {0, 0}, {-3, 0}};
    for (const Step& step : steps) {
        OnBackgroundThread([&] { window->SetClockPeriod(step.set); });
        EXPECT_EQ(window->ClockPeriod(), step.period) << step.set;
    }
}

}  // namespace
}  // namespace tarvolin::testing
