/*
 * Drives one spreadsheet at a time through a single static set of handles, so calls must go Open,
 * Write, Save, Close, and exports must not overlap. Open creates the application and a workbook
 * and holds sheet 1. Write and Read address one cell by its A1 name. Text too long for a cell is
 * cut and counted.
 */
#include "export/ExportWriter.h"

#include <atomic>
#include <string_view>

#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetCells.h"

namespace tarvolin {
namespace {

// Of the workbook now open; exports take turns (ExportTurn), so one counter serves.
std::atomic<long long> cellsCut{0};

struct WorkbookComponent {
    platform::SpreadsheetWorkbooks workbooks;
    platform::SpreadsheetApplication application;  // the reference taken from the application
    platform::SpreadsheetSheets sheets;
    platform::SpreadsheetSheet sheet;
    platform::SpreadsheetRange range;
    Text startCorner;
    Text endCorner;
};

struct ExportComponents {
    platform::SpreadsheetApplication application;
    WorkbookComponent workbook;
};

ExportComponents& Components() {
    static ExportComponents components;
    return components;
}

Text CellAddress(int row, int column) {
    const Text letters = ColumnLetters(column);
    // A column below 1 gives no letters, so the address is empty rather than a bare row number.
    return letters.empty() ? Text() : letters + IntToText(row);
}

}  // namespace

// Builds base-26 letters without a zero, last letter first. For 28: 'A'+27%26 gives "B", then
// (27)/26 = 1 gives "A", so the result is "AB". A column of 0 or less gives an empty text.
Text ColumnLetters(int column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return Text::FromBytesUnchecked(std::move(letters));
}

void WriteCell(int row, int column, const Text& value) {
    WorkbookComponent& book = Components().workbook;
    const Text address = CellAddress(row, column);
    book.startCorner = address;
    book.endCorner = address;
    book.range = book.sheet.Range(address.bytes(), address.bytes());
    std::string text = TextToUtf8(value);
    // WithinCellLimit yields the part that fits; when it is shorter, only that prefix is stored
    // and the cut is counted.
    const std::size_t kept = platform::WithinCellLimit(text).size();
    if (kept < text.size()) {
        ++cellsCut;
        text.resize(kept);
    }
    book.range.SetValue(text);
}

Text ReadCell(int row, int column) {
    WorkbookComponent& book = Components().workbook;
    const Text address = CellAddress(row, column);
    // With no sheet held or an empty address, the cell reads as empty without asking the
    // spreadsheet.
    if (!book.sheet.Held() || address.empty()) return {};
    book.startCorner = address;
    const std::optional<std::string> value = book.sheet.Range(address.bytes(), address.bytes()).Value();
    return value ? Utf8Text(*value) : Text();
}

void OpenExportWorkbook() {
    // Restarted for each workbook, so CellsCutInWorkbook speaks of this file only.
    cellsCut = 0;
    ExportComponents& components = Components();
    components.workbook = {};
    components.application = platform::SpreadsheetApplication::Create();
    WorkbookComponent& book = components.workbook;
    book.workbooks = components.application.Workbooks();
    book.workbooks.Add();
    book.application = components.application.Application();
    book.sheets = book.application.Sheets();
    book.sheet = book.sheets.Item(1);
    book.application.Activate();
    book.sheet = book.sheets.Item(1);
}

bool SaveExportWorkbook(const Text& path) {
    return SaveExportWorkbookUtf8(TextToUtf8(path));
}

bool SaveExportWorkbookUtf8(const std::string& path) {
    const WorkbookComponent& book = Components().workbook;
    return book.application.Held() && book.sheet.SaveAs(path);
}

long long CellsCutInWorkbook() {
    return cellsCut;
}

void CloseExportWorkbook() {
    ExportComponents& components = Components();
    components.workbook.workbooks.Close();
    components.workbook = {};
    components.application.Quit();
    components.application = {};
}

int WriteCheck(const std::function<void()>& afterEachRead) {
    int filled = 0;
    // Only column A of rows 1 to 10 is read, so a result above 0 shows the sheet took at least the
    // header.
    for (int row = 1; row <= 10; ++row) {
        if (!ReadCell(row, 1).empty()) ++filled;
        if (afterEachRead) afterEachRead();
    }
    return filled;
}

}  // namespace tarvolin
