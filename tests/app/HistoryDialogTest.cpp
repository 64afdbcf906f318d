// The history dialog over a store the test makes: what it lists, and what its buttons do.
#include <sys/stat.h>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "StoreWindowFixture.h"
#include "XlsxReader.h"
#include "crawl/RunEvents.h"

namespace tarvolin::testing {
namespace {

// Helpers over the fixture's store, main window and history dialog, for filling the store and
// reading back what the widgets show.
class HistoryDialogTest : public StoreWindowTest {
protected:
    // A run with rows "<keyword>公司<n>" (n from 1), each its own page unless urls says otherwise.
    RunId AddRun(const std::string& keyword, int rows, std::optional<RunOutcome> end,
                 const std::vector<std::string>& urls = {}) {
        // BeginRun returns 0 on failure, and the store's last error is then printed with the
        // failed expectation.
        const RunId run = store->BeginRun(Utf8Text(keyword), site.Address());
        EXPECT_NE(run, 0) << store->LastError();
        for (int n = 1; n <= rows; ++n) {
            StoredFields fields;
            // Field 0 is "<keyword>公司<n>", and each later field f adds "-f": keyword 灯具, row 1,
            // field 6 gives "灯具公司1-6".
            for (int f = 0; f < kStoredFieldCount; ++f)
                fields[f] =
                    Utf8Text(keyword + "公司" + std::to_string(n) + (f ? "-" + std::to_string(f) : ""));
            // Row n takes urls[n-1] when there is one, otherwise keyword plus n, e.g. "灯具1". Two
            // runs given the same url share one page.
            const std::string url =
                n <= static_cast<int>(urls.size()) ? urls[n - 1] : keyword + std::to_string(n);
            EXPECT_TRUE(store->AppendRow(run, n, Utf8Text(url), fields));
        }
        // Without an outcome the run is never ended and stays shown as running.
        if (end) {
            EXPECT_TRUE(store->EndRun(run, *end));
        }
        return run;
    }
    std::vector<std::string> TableRow(int row) {
        std::vector<std::string> cells;
        for (int column = 0; column < history->Table()->columnCount(); ++column)
            cells.push_back(history->Table()->item(row, column)->text().toStdString());
        return cells;
    }
    std::vector<std::string> ListColumn(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < window->RowCount(); ++row)
            cells.push_back(TextToUtf8(window->CellText(row, column)));
        return cells;
    }
    bool Enabled(const char* button) { return history->Button(QString::fromUtf8(button))->isEnabled(); }
};

// Runs that cannot be read are said in the dialog, not shown as no runs.
TEST_F(HistoryDialogTest, RunsThatCannotBeReadAreSaid) {
    AddRun("灯具", 1, RunOutcome::Finished);
    // The full schema plus one step that renames the keyword column, built once for all uses.
    // Reopening the same file with it leaves runs that the dialog cannot read.
    static const std::vector<SchemaStep> steps = [] {
        std::vector<SchemaStep> all(HarvestSchema().begin(), HarvestSchema().end());
        all.push_back({all.back().version + 1, "ALTER TABLE runs RENAME COLUMN keyword TO keyword_moved"});
        return all;
    }();
    // The old store is released before the new one opens the same path.
    SetHarvestStore(nullptr);
    store = std::make_shared<HarvestStore>(steps);
    ASSERT_EQ(store->Open(StorePath()).kind, StoreOpening::Ok);
    SetHarvestStore(store);
    HistoryDialog& dialog = History();
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
    const std::string location = dialog.LocationText().toStdString();
    // rfind at position 0 tests that the location text starts with the path, followed by the read
    // failure.
    EXPECT_EQ(location.rfind("数据库位置：" + StorePath() + "\n无法读取数据库：", 0), 0u) << location;
    EXPECT_NE(location.find("keyword"), std::string::npos) << location;
}

TEST_F(HistoryDialogTest, ListsTheRunsNewestFirstWithTheirCountsAndTheStore) {
    const RunId finished = AddRun("灯具", 3, RunOutcome::Finished);
    const RunId stopped = AddRun("五金", 2, RunOutcome::Stopped);
    const RunId empty = AddRun("无", 0, RunOutcome::NoResults);
    const RunId running = AddRun("机械", 1, std::nullopt);
    HistoryDialog& dialog = History();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("历史记录"));
    EXPECT_FALSE(dialog.isModal());
    ASSERT_EQ(dialog.Table()->rowCount(), 4);
    QStringList headers;
    for (int column = 0; column < dialog.Table()->columnCount(); ++column)
        headers << dialog.Table()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList{"编号", "开始时间", "关键字", "结果", "数据条数", "失败页数"}));
    // Newest first: the running run, added last, is row 0. Its count is 1 because its row was
    // appended before it ended.
    const std::pair<RunId, std::vector<std::string>> expected[] = {
        {running, {"机械", "运行中", "1", "0"}},
        {empty, {"无", "无结果", "0", "0"}},
        {stopped, {"五金", "已停止", "2", "0"}},
        {finished, {"灯具", "完成", "3", "0"}},
    };
    for (int row = 0; row < 4; ++row) {
        const std::vector<std::string> cells = TableRow(row);
        EXPECT_EQ(cells[0], std::to_string(expected[row].first));
        // The start time is 19 characters, "YYYY-MM-DD HH:MM:SS".
        EXPECT_EQ(cells[1].size(), 19u) << cells[1];  // 2026-12-13 10:05:09
        EXPECT_EQ(std::vector<std::string>(cells.begin() + 2, cells.end()), expected[row].second);
    }
    EXPECT_EQ(dialog.LocationText().toStdString(), "数据库位置：" + StorePath());

    // What can be done depends on what is chosen.
    dialog.SelectRuns({running});
    EXPECT_FALSE(Enabled("继续"));
    EXPECT_FALSE(Enabled("删除")) << "a running run is not forgotten";
    dialog.SelectRuns({stopped});
    EXPECT_TRUE(Enabled("继续"));
    EXPECT_TRUE(Enabled("导出…"));
    dialog.SelectRuns({finished});
    EXPECT_FALSE(Enabled("继续")) << "a finished run has nothing left to do";
    // Export needs exactly one run; put back and delete accept several finished or stopped runs.
    dialog.SelectRuns({finished, stopped});
    EXPECT_FALSE(Enabled("导出…"));
    EXPECT_TRUE(Enabled("放回列表"));
    EXPECT_TRUE(Enabled("删除"));

    // The end of a run shows without asking.
    ASSERT_TRUE(store->EndRun(running, RunOutcome::Finished));
    // EndRun alone does not update the dialog. After this notice the table shows the new outcome,
    // polled for up to 5 seconds.
    TellRunChanged();
    EXPECT_TRUE(WaitFor([&] { return TableRow(0)[3] == "完成"; }, 5000));
}

TEST_F(HistoryDialogTest, PutBackListsTheRowsOfEachChosenRunInOrderAfterTheList) {
    const RunId older = AddRun("灯具", 3, RunOutcome::Finished);
    AddRun("其他", 2, RunOutcome::Finished);
    const RunId newer = AddRun("五金", 2, RunOutcome::Stopped);
    const int first = window->AppendRow();
    window->SetCell(first, 0, Utf8Text("已有的一行"));
    // The newer run is chosen first, yet the older run's rows come first. The unchosen run 其他 is
    // left out, and everything follows the row already in the list.
    History().SelectRuns({newer, older});
    history->Button(QStringLiteral("放回列表"))->click();
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"已有的一行", "灯具公司1", "灯具公司2", "灯具公司3",
                                                       "五金公司1", "五金公司2"}));
    // Column 6 of the list holds stored field 6 of the row.
    EXPECT_EQ(TextToUtf8(window->CellText(1, 6)), "灯具公司1-6");
}

TEST_F(HistoryDialogTest, ExportWritesTheRunAndTheUniqueExportEveryCompanyOnce) {
    const RunId run = AddRun("灯具", 3, RunOutcome::Finished);
    // Its first company again (same page), and one of its own.
    AddRun("灯具再次", 2, RunOutcome::Stopped, {"灯具1", "新的"});
    const std::string runFile = folder.Path("一次");
    const std::string allFile = folder.Path("全部.xlsx");
    // Two answers queued, one for each export dialog, taken in order.
    SaveDialogs::SetNextResult(QString::fromStdString(runFile));
    SaveDialogs::SetNextResult(QString::fromStdString(allFile));
    History().SelectRuns({run});
    history->Button(QStringLiteral("导出…"))->click();
    // Each export finishes on a detached thread, so checks wait until none is left running.
    ASSERT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }));
    history->Button(QStringLiteral("全部去重导出…"))->click();
    ASSERT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }));

    const auto dialogs = SaveDialogs::Log();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(dialogs[0].fileName.startsWith(QStringLiteral("灯具  ")))
        << dialogs[0].fileName.toStdString();

    // The chosen name had no suffix and is written with ".xlsx" added. Row 1 holds headers and
    // rows 2 to 4 hold the three companies.
    const test::XlsxContent one = test::ReadXlsx(runFile + ".xlsx");
    ASSERT_TRUE(one.read);
    EXPECT_EQ(one.cells.at("A1").value, "公司名");
    EXPECT_EQ(one.cells.at("A4").value, "灯具公司3");
    EXPECT_EQ(one.cells.at("G2").value, "灯具公司1-6");
    EXPECT_EQ(one.cells.count("A5"), 0u);

    const test::XlsxContent all = test::ReadXlsx(allFile);
    ASSERT_TRUE(all.read);
    EXPECT_EQ(all.cells.at("A4").value, "灯具公司3");
    // Rows 2 to 4 come from the first run. Row 1 of the second run shares a page with 灯具1 and is
    // left out, leaving only its row 2.
    EXPECT_EQ(all.cells.at("A5").value, "灯具再次公司2") << "the repeated company is left out";
    EXPECT_EQ(all.cells.count("A6"), 0u);
    EXPECT_EQ(Panel(0), "状态：成功！！");
    EXPECT_EQ(Panel(3), "数据导出成功！！");
    EXPECT_TRUE(MessageBoxes::Log().empty());

    // A folder that is not there: told, and nothing written.
    SaveDialogs::SetNextResult(QString::fromStdString(folder.Path("没有/文件.xlsx")));
    MessageBoxes::SetNextAnswer(BoxAnswer::Ok);
    history->Button(QStringLiteral("导出…"))->click();
    ASSERT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }));
    EXPECT_EQ(Panel(0), "状态：失败！！");
    ASSERT_EQ(MessageBoxes::Log().size(), 1u);
    EXPECT_TRUE(MessageBoxes::Log()[0].text.startsWith(QStringLiteral("数据导出失败：")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("没有")));
}

TEST_F(HistoryDialogTest, AKeywordNeverNamesAnotherFolderAndCancelWritesNothing) {
    // The keyword holds "../", "/" and a newline. The proposed file name replaces each "/" and the
    // newline with "_", giving ".._上级__灯具".
    const RunId run = AddRun("../上级/\n灯具", 1, RunOutcome::Finished);
    // Cancel starts no export thread and leaves the status panel blank after its label.
    SaveDialogs::SetNextResult(std::nullopt);
    History().SelectRuns({run});
    history->Button(QStringLiteral("导出…"))->click();
    ASSERT_EQ(SaveDialogs::Log().size(), 1u);
    EXPECT_TRUE(SaveDialogs::Log()[0].fileName.startsWith(QStringLiteral(".._上级__灯具  ")))
        << SaveDialogs::Log()[0].fileName.toStdString();
    EXPECT_EQ(DetachedThreads::Running(), 0);
    EXPECT_EQ(Panel(0), "状态：") << "nothing was exported";
}

TEST_F(HistoryDialogTest, ForgetAsksFirstAndNoKeepsTheRun) {
    const RunId kept = AddRun("灯具", 3, RunOutcome::Finished);
    const RunId gone = AddRun("五金", 2, RunOutcome::Stopped);
    History().SelectRuns({gone});
    // No keeps both runs. The question counts the chosen runs and their rows: 1 run, 2 rows.
    MessageBoxes::SetNextAnswer(BoxAnswer::No);
    history->Button(QStringLiteral("删除"))->click();
    EXPECT_EQ(store->Runs().size(), 2u);
    const auto log = MessageBoxes::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(log[0].text.toStdString(),
              "要从数据库里删除选中的 1 次搜索和它们的 2 条数据吗？\r\n删除后无法恢复。");

    MessageBoxes::SetNextAnswer(BoxAnswer::Yes);
    history->SelectRuns({gone});
    history->Button(QStringLiteral("删除"))->click();
    const std::vector<RunRecord> runs = store->Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, kept);
    // Only the kept run remains, both in the store and in the table.
    EXPECT_EQ(history->Table()->rowCount(), 1);
}

}  // namespace
}  // namespace tarvolin::testing
