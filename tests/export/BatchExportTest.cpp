/*
 * Drives BatchExport against in-memory controls and checks the workbook it writes, the shared
 * RunState it leaves behind, the status panels and the message pumps. In RunState,
 * batchExportOffset is the end of the window and exportOutcome is 3 on success and 2 otherwise.
 * BatchExport(controls, n) takes a window of 25 × n list rows, and the file name carries the
 * quotient that BatchFilePath shows. The later tests run a menu export and a batch export on two
 * threads. They use pump hooks to act at a chosen point, checking through ExportTurn that a
 * waiting or running batch turns menu exports away and that a stop request ends the wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ExportTestSupport.h"
#include "export/BatchExport.h"
#include "export/ExportClock.h"
#include "export/ExportTurn.h"
#include "export/ManualExports.h"
#include "platform/Folders.h"
#include "platform/Spreadsheet.h"
#include "platform/ThreadControl.h"
#include "shell/RunState.h"

namespace tarvolin {
namespace {

using test::AddNumberedRows;
using test::ExportTest;
using test::FileExists;
using test::HookedControls;
using test::ScratchFolder;
using test::TextCells;

using Cells = std::map<std::string, std::string>;

// Expected header row of every batch file, written to A1..G1 by WindowCells in this order.
const char* const kHeaders[] = {"公司名", "联系人", "电话", "手机", "传真", "邮件", "地址"};

// Batch files land in the export folder beside the test program. Each test stamps its files with
// a time of its own, so tests running side by side never write the same name; the files are
// removed again.
class BatchExportTest : public ExportTest {
protected:
    // Returns the path BatchExport should write for a batch number and the stamp SetClock gives;
    // the number is the text BatchFilePath makes, so for interval 1 it is the new offset divided
    // by 25. Removing any file already under that name keeps a stale one from satisfying
    // FileExists or TextCells.
    std::string BatchFile(const std::string& number, const std::string& stamp) {
        const std::string path =
            platform::RunDirectory() + "/导出表格/第" + number + "次数据导出  " + stamp + "秒.xlsx";
        // Recorded before the test writes, so TearDown removes it even when an assertion ends the
        // test early.
        written_.push_back(path);
        std::filesystem::remove(path);
        return path;
    }
    void TearDown() override {
        for (const auto& path : written_)
            std::filesystem::remove(path);
        // The base TearDown resets the clock and the spreadsheet switch after the files are gone.
        ExportTest::TearDown();
    }

private:
    std::vector<std::string> written_;
};

// Headers and list rows first..last (numbered rows) from sheet row 2 on.
Cells WindowCells(int first, int last) {
    Cells cells;
    // Columns A to G, one per header.
    for (int c = 0; c < 7; ++c)
        cells[std::string(1, static_cast<char>('A' + c)) + "1"] = kHeaders[c];
    // List row r lands on sheet row r - first + 2: WindowCells(25, 39) puts r25c0 in A2 and r39c6
    // in G16, the same text AddNumberedRows gave those rows.
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < 7; ++c)
            cells[std::string(1, static_cast<char>('A' + c)) + std::to_string(r - first + 2)] =
                "r" + std::to_string(r) + "c" + std::to_string(c);
    return cells;
}

// Reads status panel number panel as UTF-8 so tests can compare it with literal strings; panel 0
// holds the state line and panel 3 the export message.
std::string Panel(MemoryControls& controls, int panel) {
    return TextToUtf8(controls.PanelText(panel));
}

// Waits until a batch export waits for its turn; false if none does within a long while.
bool BatchExportWaits() {
    // Polls every 10 ms for at most 1000 rounds, about ten seconds, then reads the count once more
    // so a batch that queued during the last sleep still counts.
    for (int i = 0; i < 1000 && ExportTurn::WaitingBatchExports() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ExportTurn::WaitingBatchExports() > 0;
}

TEST_F(BatchExportTest, ConsecutiveBatchesCoverConsecutiveWindows) {
    RunState& state = RunState::Instance();
    MemoryControls controls;
    AddNumberedRows(controls, 0, 30);
    SetClock(10, 1, 5);
    const std::string first = BatchFile("1", "10时1分5");
    // First window: list rows 0 to 24 of 30, so the offset moves from 0 to 25.
    BatchExport(controls, 1);
    EXPECT_EQ(TextCells(first), WindowCells(0, 24));
    EXPECT_EQ(state.batchExportOffset, 25);
    EXPECT_EQ(state.exportOutcome, 3);
    EXPECT_EQ(Panel(controls, 0), "状态：成功！！");
    EXPECT_EQ(Panel(controls, 3), "数据导出成功！！");
    // After opening, after the headers, after each of the 25 rows, after the check, after the save.
    EXPECT_EQ(controls.PumpCount(), 29);
    EXPECT_TRUE(controls.Boxes().empty());
    EXPECT_TRUE(controls.Dialogs().empty());

    // The window runs past the 40 rows: its last ten sheet rows stay empty.
    AddNumberedRows(controls, 30, 40);
    SetClock(10, 1, 6);
    const std::string second = BatchFile("2", "10时1分6");
    BatchExport(controls, 1);
    EXPECT_EQ(TextCells(second), WindowCells(25, 39));
    EXPECT_EQ(state.batchExportOffset, 50);
    // The earlier file is left as it was.
    EXPECT_EQ(TextCells(first), WindowCells(0, 24));

    // Rows listed after that window ran past the list's end sit below the advanced offset; the
    // next file takes them first.
    AddNumberedRows(controls, 40, 60);
    SetClock(10, 1, 7);
    const std::string third = BatchFile("3", "10时1分7");
    BatchExport(controls, 1);
    EXPECT_EQ(TextCells(third), WindowCells(40, 59));
    EXPECT_EQ(state.batchExportOffset, 75);
    EXPECT_EQ(state.exportOutcome, 3);
}

TEST_F(BatchExportTest, AWindowWithNoNewRowWritesNoFileAndClaimsNoSuccess) {
    RunState& state = RunState::Instance();
    MemoryControls controls;
    AddNumberedRows(controls, 0, 10);
    SetClock(10, 6, 1);
    const std::string first = BatchFile("1", "10时6分1");
    BatchExport(controls, 1);
    EXPECT_EQ(TextCells(first), WindowCells(0, 9));
    // Panels are cleared so the checks below show that the empty second window writes no status at
    // all.
    controls.SetPanelText(0, Text());
    controls.SetPanelText(3, Text());

    SetClock(10, 6, 2);
    const std::string second = BatchFile("2", "10时6分2");
    BatchExport(controls, 1);
    // The first batch wrote all ten rows, so window 25 to 49 brings nothing new: no file and
    // outcome 2, yet the offset still moves.
    EXPECT_FALSE(FileExists(second));
    EXPECT_EQ(state.exportOutcome, 2);
    EXPECT_EQ(state.batchExportOffset, 50) << "the numbering goes on as before";
    EXPECT_EQ(controls.PanelText(0), Text());
    EXPECT_EQ(controls.PanelText(3), Text());
}

TEST_F(BatchExportTest, RowsOfAFailedSaveGoIntoTheNextFile) {
    RunState& state = RunState::Instance();
    MemoryControls controls;
    AddNumberedRows(controls, 0, 10);
    platform::SetSpreadsheetAvailable(false);
    SetClock(10, 7, 1);
    BatchFile("1", "10时7分1");
    // With the spreadsheet switched off the save of rows 0 to 9 fails with outcome 2, while the
    // offset moves to 25, hence file number 2 next.
    BatchExport(controls, 1);
    EXPECT_EQ(state.exportOutcome, 2);

    platform::SetSpreadsheetAvailable(true);
    AddNumberedRows(controls, 10, 20);
    SetClock(10, 7, 2);
    const std::string second = BatchFile("2", "10时7分2");
    BatchExport(controls, 1);
    // The second file starts at row 0, not 25, so the ten unsaved rows are written together with
    // the ten new ones.
    EXPECT_EQ(TextCells(second), WindowCells(0, 19));
}

// A cell longer than a spreadsheet cell holds would make the whole file fail, and the batch's rows
// with it: it is cut at the limit, every row goes into the file, and the cut is said once.
TEST_F(BatchExportTest, AnOverlongCellIsCutAndTheBatchKeepsEveryRow) {
    MemoryControls controls;
    AddNumberedRows(controls, 0, 3);
    std::string longAddress;
    for (int i = 0; i < 40000; ++i)
        longAddress += "长";
    std::vector<std::string> row = {"长地址公司", "", "", "", "", "", longAddress};
    // The fourth list row, after rows 0 to 2, so it lands on sheet row 5.
    controls.AddRow(test::Row(row));
    SetClock(10, 8, 1);
    const std::string file = BatchFile("1", "10时8分1");
    BatchExport(controls, 1);
    EXPECT_EQ(RunState::Instance().exportOutcome, 3);
    EXPECT_EQ(Panel(controls, 3), "数据导出成功！！（1 个单元格超过 32767 个字符，已截断）");
    const test::XlsxContent content = test::ReadXlsx(file);
    ASSERT_TRUE(content.read);
    EXPECT_EQ(content.cells.at("A5").value, "长地址公司");
    // Each 长 is three UTF-8 bytes, so a cut at 32767 characters keeps 98301 bytes; on failure only
    // the byte count is printed.
    EXPECT_TRUE(content.cells.at("G5").value == longAddress.substr(0, 32767 * 3))
        << content.cells.at("G5").value.size() << " bytes";
    // The row before the long one is untouched.
    EXPECT_EQ(content.cells.at("G4").value, "r2c6");
}

TEST_F(BatchExportTest, ChangedIntervalGivesAFractionalNumber) {
    RunState& state = RunState::Instance();
    MemoryControls controls;
    AddNumberedRows(controls, 0, 80);
    SetClock(10, 2, 7);
    BatchFile("1", "10时2分7");
    BatchExport(controls, 1);
    // The clock is set to a stamp of its own so the second name differs from the first.
    SetClock(10, 2, 0);
    const std::string second = BatchFile("1.5", "10时2分0");
    // Interval 2 gives a 50-row window, rows 25 to 74 from offset 25, and the number 75 / 50 = 1.5
    // in the file name.
    BatchExport(controls, 2);
    EXPECT_EQ(TextCells(second), WindowCells(25, 74));
    EXPECT_EQ(state.batchExportOffset, 75);
    EXPECT_EQ(state.exportOutcome, 3);
}

TEST_F(BatchExportTest, EmptyListShowsTheMessageAndCountsAsFailed) {
    RunState& state = RunState::Instance();
    // Preset as if one batch had run, so the name checked below is the one a second batch would
    // take.
    state.batchExportOffset = 25;
    MemoryControls controls;
    SetClock(10, 3, 9);
    const std::string would = BatchFile("2", "10时3分9");
    BatchExport(controls, 1);
    ASSERT_EQ(controls.Boxes().size(), 1u);
    EXPECT_EQ(TextToUtf8(controls.Boxes()[0].text), "还没进行操作，不能导出！");
    EXPECT_EQ(TextToUtf8(controls.Boxes()[0].title), "信息：");
    EXPECT_EQ(controls.PanelText(0), Text());
    EXPECT_EQ(controls.PanelText(3), Text());
    // An empty list stops before anything is opened: no pump, no file, and the offset stays at 25.
    EXPECT_EQ(controls.PumpCount(), 0);
    EXPECT_EQ(state.batchExportOffset, 25);
    EXPECT_EQ(state.exportOutcome, 2);
    EXPECT_FALSE(FileExists(would));
}

TEST_F(BatchExportTest, WithoutAnApplicationTheWindowStillAdvances) {
    RunState& state = RunState::Instance();
    MemoryControls controls;
    AddNumberedRows(controls, 0, 30);
    platform::SetSpreadsheetAvailable(false);
    SetClock(10, 4, 1);
    const std::string would = BatchFile("1", "10时4分1");
    // The spreadsheet is unavailable, so the failure texts go to panels 0 and 3 and no file
    // appears, but the offset still moves to 25.
    BatchExport(controls, 1);
    EXPECT_EQ(Panel(controls, 0), "状态：失败！！");
    EXPECT_EQ(Panel(controls, 3), "数据导出失败！！");
    EXPECT_EQ(state.exportOutcome, 2);
    EXPECT_EQ(state.batchExportOffset, 25);
    EXPECT_FALSE(FileExists(would));
}

TEST_F(BatchExportTest, BatchWaitsForAMenuExportAndMenuExportsWaitForNoOne) {
    ScratchFolder folder;
    HookedControls menuControls;
    AddNumberedRows(menuControls, 0, 3);
    MemoryControls batchControls;
    AddNumberedRows(batchControls, 0, 30);
    SetClock(10, 5, 2);
    const std::string batchFile = BatchFile("1", "10时5分2");
    std::shared_ptr<platform::ControlledThread> batch;
    // Runs inside the menu export's first pump, while that export holds the turn; later pumps do
    // nothing.
    menuControls.onPump = [&](int pump) {
        if (pump != 1) return;
        // The batch runs on its own thread so it can block on the turn while this thread goes on
        // with the menu export.
        batch = platform::ControlledThread::Start([&] { BatchExport(batchControls, 1); });
        // A failed ASSERT here only leaves the hook; the test still goes on to the checks below.
        ASSERT_TRUE(BatchExportWaits());
        // A batch export waiting for its turn turns other menu exports away.
        menuControls.QueueDialogResult(Utf8Text(folder.File("refused.xlsx")));
        // This second menu export is refused, so its queued dialog result is never taken and
        // refused.xlsx never appears.
        ExportOneColumn(menuControls, 0, "公司名"_t, "公司名  "_t);
        // The batch has not pumped once: it is still waiting, not exporting.
        EXPECT_EQ(batchControls.PumpCount(), 0);
    };
    menuControls.QueueDialogResult(Utf8Text(folder.File("menu.xlsx")));
    ExportAllColumns(menuControls);
    ASSERT_TRUE(batch);
    // The batch can only go on after the menu export ends and gives up the turn; 30 seconds bounds
    // the wait.
    ASSERT_TRUE(batch->Join(std::chrono::seconds(30)));

    // Only the first menu export opened a dialog.
    EXPECT_EQ(menuControls.Dialogs().size(), 1u);
    EXPECT_EQ(TextCells(folder.File("menu.xlsx")), WindowCells(0, 2));
    EXPECT_FALSE(FileExists(folder.File("refused.xlsx")));
    EXPECT_EQ(TextCells(batchFile), WindowCells(0, 24));
    EXPECT_EQ(RunState::Instance().exportOutcome, 3);
    EXPECT_EQ(Panel(batchControls, 3), "数据导出成功！！");
}

TEST_F(BatchExportTest, StopEndsTheWaitForTheTurn) {
    ScratchFolder folder;
    HookedControls menuControls;
    AddNumberedRows(menuControls, 0, 3);
    MemoryControls batchControls;
    AddNumberedRows(batchControls, 0, 30);
    SetClock(10, 6, 3);
    const std::string would = BatchFile("1", "10时6分3");
    menuControls.onPump = [&](int pump) {
        if (pump != 1) return;
        auto batch = platform::ControlledThread::Start([&] { BatchExport(batchControls, 1); });
        ASSERT_TRUE(BatchExportWaits());
        // Asks the waiting batch thread to stop while the menu export still holds the turn.
        batch->Control().RequestStop();
        ASSERT_TRUE(batch->Join(std::chrono::seconds(30)));
        EXPECT_EQ(RunState::Instance().exportOutcome, 2);
        // Stopping takes the batch off the waiting count.
        EXPECT_EQ(ExportTurn::WaitingBatchExports(), 0);
    };
    menuControls.QueueDialogResult(Utf8Text(folder.File("menu.xlsx")));
    ExportAllColumns(menuControls);
    EXPECT_EQ(TextCells(folder.File("menu.xlsx")), WindowCells(0, 2));
    // The stopped batch never took a window, so the offset is still 0 and no file, pump or panel
    // text exists.
    EXPECT_EQ(RunState::Instance().batchExportOffset, 0);
    EXPECT_EQ(batchControls.PumpCount(), 0);
    EXPECT_EQ(batchControls.PanelText(3), Text());
    EXPECT_FALSE(FileExists(would));
}

TEST_F(BatchExportTest, MenuExportDuringABatchIsRefused) {
    ScratchFolder folder;
    MemoryControls menuControls;
    AddNumberedRows(menuControls, 0, 3);
    HookedControls batchControls;
    AddNumberedRows(batchControls, 0, 30);
    // On the batch's third pump, after the file is opened, the headers are written and the first
    // row is added, a menu export is tried.
    batchControls.onPump = [&](int pump) {
        if (pump != 3) return;
        menuControls.QueueDialogResult(Utf8Text(folder.File("menu.xlsx")));
        ExportAllColumns(menuControls);
    };
    SetClock(10, 7, 4);
    const std::string batchFile = BatchFile("1", "10时7分4");
    BatchExport(batchControls, 1);
    // The menu export is refused before its dialog: no dialog opens, nothing lands in the scratch
    // folder, and the batch file still gets all 25 rows.
    EXPECT_TRUE(menuControls.Dialogs().empty());
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_EQ(TextCells(batchFile), WindowCells(0, 24));
}

TEST(BatchFilePath, NamesTheBatchByItsNumberAndTime) {
    const std::string folder = platform::RunDirectory() + "/导出表格/";
    // A plain TEST has no fixture TearDown, so the static SetClock is called directly and the
    // clock is reset by hand at the end.
    test::ExportTest::SetClock(14, 5, 9);
    // The number is the first argument divided by the second: 50 / 25 gives 2 and 75 / 50 gives
    // 1.5, and a repeating quotient such as 100 / 75 is written to twelve decimal places.
    EXPECT_EQ(BatchFilePath(50, 25), folder + "第2次数据导出  14时5分9秒.xlsx");
    EXPECT_EQ(BatchFilePath(75, 50), folder + "第1.5次数据导出  14时5分9秒.xlsx");
    EXPECT_EQ(BatchFilePath(100, 75), folder + "第1.333333333333次数据导出  14时5分9秒.xlsx");
    SetExportClock({});
}

}  // namespace
}  // namespace tarvolin
