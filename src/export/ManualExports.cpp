/*
 * Runs the menu's spreadsheet exports of the list shown in the window, either every column or a
 * single one. Both go through RunManualExport, which takes the export turn, asks for a file name,
 * then drives ExportWriter in a fixed order: open, header row, data rows, check, save, count cut
 * cells, close. It reports the outcome on status panels 0 and 3. Only the all-columns export pumps
 * messages between steps and sets RunState's exportOutcome.
 */
#include "export/ManualExports.h"

#include <optional>
#include <vector>

#include "export/ExportTexts.h"
#include "export/ExportTime.h"
#include "export/ExportTurn.h"
#include "export/ExportWriter.h"
#include "platform/Folders.h"
#include "shell/RunState.h"

namespace tarvolin {
namespace {

// One sheet column: which list column fills it, and the header written above it in row 1.
struct Column {
    int listColumn;
    Text header;
};

// What tells the all-columns export from the single-column ones.
struct ManualExport {
    std::vector<Column> columns;  // sheet column i + 1 takes columns[i]
    Text namePrefix;
    Text filter;
    bool allColumns;  // pumps while writing rows and saving, and sets exportOutcome
};

// Built once, on the first call, and shared by every later export.
const Text& XlsxFilter() {
    static const Text filter = "默认保存为 office Excel文件(*.xlsx)|*.xlsx"_t;
    return filter;
}

const Text& XlsFilter() {
    static const Text filter = "默认保存为 office Excel文件(*.xls)|*.xls"_t;
    return filter;
}

// Built before the row count is checked, so the suggested name carries the time the export began.
SaveDialogSpec PrepareDialog(const ManualExport& kind) {
    SaveDialogSpec dialog;
    dialog.kind = DialogKind::Save;
    dialog.filter = kind.filter;
    dialog.fileName = kind.namePrefix + TimeStamp() + export_texts::Seconds();
    dialog.initialFolder = Utf8Text(platform::DesktopFolder());
    return dialog;
}

// Sheet row r takes list row r - 2, below the header row. With RowCount 3, sheet rows 2, 3 and 4
// take list rows 0, 1 and 2. No rows writes nothing.
void WriteRows(Controls& controls, const ManualExport& kind) {
    const int rows = controls.RowCount();
    for (int sheetRow = 2; sheetRow <= rows + 1; ++sheetRow) {
        for (std::size_t i = 0; i < kind.columns.size(); ++i)
            WriteCell(sheetRow, static_cast<int>(i) + 1,
                      controls.CellText(sheetRow - 2, kind.columns[i].listColumn));
        if (kind.allColumns) controls.PumpMessages();
    }
}

void RunManualExport(Controls& controls, const ManualExport& kind) {
    const std::optional<ExportTurn> turn = ExportTurn::ForMenuExport();
    // Without the turn another export holds the workbook pair, so nothing is asked or shown.
    if (!turn) return;
    const SaveDialogSpec dialog = PrepareDialog(kind);
    if (controls.RowCount() == 0) {
        controls.ShowMessage(export_texts::NothingToExportBox());
        return;
    }
    const std::optional<Text> path = controls.ShowSaveDialog(dialog);
    if (!path) return;
    RunState& state = RunState::Instance();
    // Set to 0 only after the dialog was answered, so a cancelled or empty export leaves the
    // earlier value.
    if (kind.allColumns) state.exportOutcome = 0;

    OpenExportWorkbook();
    controls.PumpMessages();
    for (std::size_t i = 0; i < kind.columns.size(); ++i)
        WriteCell(1, static_cast<int>(i) + 1, kind.columns[i].header);
    if (kind.allColumns) controls.PumpMessages();
    WriteRows(controls, kind);
    const int filled = WriteCheck([&] { controls.PumpMessages(); });
    // A file that could not be written is a failed export, whatever the cells held.
    const bool saved = SaveExportWorkbook(*path);
    // Read before CloseExportWorkbook, which ends the workbook this count belongs to.
    const long long cut = saved ? CellsCutInWorkbook() : 0;
    if (kind.allColumns) controls.PumpMessages();
    CloseExportWorkbook();

    // WriteCheck reads A1 to A10, the header row included.
    const bool succeeded = filled > 0 && saved;
    controls.SetPanelText(0, succeeded ? export_texts::SuccessState() : export_texts::FailureState());
    // Cells cut to fit are said once, with the file's success: the rows are all in it.
    const Text note = cut > 0 ? export_texts::CutCellsNote(cut) : Text();
    // The single-column message puts a space before the note, even when the note is empty.
    if (succeeded)
        controls.SetPanelText(3, kind.allColumns
                                     ? export_texts::SuccessMessage() + note
                                     : export_texts::SuccessMessage() + Text::FromBytes(" ") + note);
    else
        controls.SetPanelText(3, export_texts::FailureMessage());
    // 3 on success and 2 on failure.
    if (kind.allColumns) state.exportOutcome = succeeded ? 3 : 2;
}

}  // namespace

void ExportAllColumns(Controls& controls) {
    // The brace order follows ManualExport's fields: columns, namePrefix, filter, allColumns.
    ManualExport kind{{}, "全部数据  "_t, XlsxFilter(), true};
    const auto& headers = export_texts::AllColumnHeaders();
    // List column i goes to sheet column i + 1, under header i.
    for (int i = 0; i < export_texts::kColumns; ++i)
        kind.columns.push_back({i, headers[i]});
    RunManualExport(controls, kind);
}

void ExportOneColumn(Controls& controls, int listColumn, const Text& header, const Text& namePrefix) {
    // One column, placed in sheet column A.
    RunManualExport(controls, {{{listColumn, header}}, namePrefix, XlsFilter(), false});
}

}  // namespace tarvolin
