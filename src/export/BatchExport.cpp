#include "export/BatchExport.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "export/ExportFolder.h"
#include "export/ExportTexts.h"
#include "export/ExportTime.h"
#include "export/ExportTurn.h"
#include "export/ExportWriter.h"
#include "platform/Folders.h"
#include "shell/RunState.h"

namespace tarvolin {
namespace {

constexpr int kRowsPerUnit = 25;

void WriteHeaders() {
    const auto& headers = export_texts::AllColumnHeaders();
    for (int column = 1; column <= export_texts::kColumns; ++column)
        WriteCell(1, column, headers[column - 1]);
}

// List rows first to last - 1 go to sheet rows 2 on.
void WriteRows(Controls& controls, int first, int last) {
    for (int row = first; row < last; ++row) {
        for (int column = 1; column <= export_texts::kColumns; ++column)
            WriteCell(row - first + 2, column, controls.CellText(row, column - 1));
        controls.PumpMessages();
    }
}

bool SaveBatchFile(const std::string& path) {
    // The window makes the folder at start; it may have been removed since.
    return !path.empty() && platform::MakeSureDirectoryPathExists(path) && SaveExportWorkbookUtf8(path);
}

}  // namespace

std::string BatchFilePath(int advancedOffset, int size) {
    const std::string folder = ExportFolder();
    if (folder.empty() || size == 0) return {};
    char number[32];
    std::snprintf(number, sizeof number, "%.13g", static_cast<double>(advancedOffset) / size);
    return folder + "/第" + number + "次数据导出  " + TextToUtf8(TimeStamp()) + "秒.xlsx";
}

void BatchExport(Controls& controls, int n, bool toListEnd) {
    RunState& state = RunState::Instance();
    const std::optional<ExportTurn> turn = ExportTurn::ForBatchExport();
    // n × 25 rows past the offset must still have row numbers.
    const bool fits =
        n >= 1 && n <= (std::numeric_limits<int>::max() - state.batchExportOffset) / kRowsPerUnit;
    if (!turn || !fits) {
        state.exportOutcome = 2;
        return;
    }
    state.exportOutcome = 0;
    if (controls.RowCount() == 0) {
        if (!toListEnd) controls.ShowMessage(export_texts::NothingToExportBox());
        state.exportOutcome = 2;
        return;
    }
    // The file holds every row no earlier file of the run holds, up to the end of its window or of
    // the list; the offset and the file's number advance by the window as they always have.
    const int size = n * kRowsPerUnit;
    const int offset = state.batchExportOffset;
    const int first = state.batchExportNextRow;
    const int last = toListEnd ? controls.RowCount() : std::min(offset + size, controls.RowCount());
    state.batchExportOffset = offset + size;
    if (first >= last) {
        state.exportOutcome = 2;  // nothing new: no file, and no success to report
        return;
    }
    OpenExportWorkbook();
    controls.PumpMessages();
    WriteHeaders();
    controls.PumpMessages();
    WriteRows(controls, first, last);
    const int filled = WriteCheck();
    controls.PumpMessages();
    const bool saved = SaveBatchFile(BatchFilePath(offset + size, size));
    const long long cut = saved ? CellsCutInWorkbook() : 0;
    controls.PumpMessages();
    CloseExportWorkbook();
    if (saved) state.batchExportNextRow = last;

    const bool succeeded = filled > 0 && saved;
    controls.SetPanelText(0, succeeded ? export_texts::SuccessState() : export_texts::FailureState());
    // Cells cut to fit are said once, with the file's success: the rows are all in it.
    controls.SetPanelText(3, !succeeded ? export_texts::FailureMessage()
                             : cut > 0  ? export_texts::SuccessMessage() + export_texts::CutCellsNote(cut)
                                        : export_texts::SuccessMessage());
    state.exportOutcome = succeeded ? 3 : 2;
}

}  // namespace tarvolin
