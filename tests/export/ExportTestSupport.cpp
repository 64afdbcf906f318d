/*
 * Helpers shared by the export tests: temporary folders that clean themselves up, numbered
 * seven-column rows fed to MemoryControls, and a controls variant that calls a hook on each pump.
 * A fixture puts RunState, the spreadsheet switch and the export clock into a known state before
 * each test and back after it. TextCells reads a written .xlsx into coordinate-to-text pairs,
 * failing the test when a cell is not a string.
 */
#include "ExportTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "export/ExportClock.h"
#include "platform/Folders.h"
#include "platform/Spreadsheet.h"
#include "shell/RunState.h"

namespace tarvolin::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = platform::TempFolder() + "tarvolin-export-XXXXXX";
    // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Errors are ignored so that a folder a test already removed or renamed does not throw from
    // the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
        names.push_back(entry.path().filename().string());
    // Sorted so tests can compare against a fixed vector whatever order the directory lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void HookedControls::PumpMessages() {
    // The base pump runs first; the hook then gets the 1-based count and runs inside the export
    // that pumped, which is where the concurrency tests act.
    MemoryControls::PumpMessages();
    ++pumps_;
    if (onPump) onPump(pumps_);
}

std::vector<Text> Row(const std::vector<std::string>& utf8) {
    std::vector<Text> cells;
    for (const auto& cell : utf8)
        cells.push_back(Utf8Text(cell));
    // Pads a short row with empty cells, or cuts a long one, to the seven columns the exports
    // read.
    cells.resize(7);
    return cells;
}

// Adds rows from through to - 1, each cell r<row>c<column>, so AddNumberedRows(c, 30, 40) adds
// rows 30 to 39.
void AddNumberedRows(MemoryControls& controls, int from, int to) {
    for (int r = from; r < to; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 7; ++c)
            cells.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        controls.AddRow(Row(cells));
    }
}

void ExportTest::SetUp() {
    // RunState is one process-wide instance, so each test resets the outcome and batch numbering
    // left by the one before.
    RunState::Instance().exportOutcome = 0;
    RunState::Instance().ResetBatchExports();
    platform::SetSpreadsheetAvailable(true);
    // A fixed default time, so file names never depend on the real clock.
    SetClock(9, 7, 3);
}

void ExportTest::TearDown() {
    SetExportClock({});
    platform::SetSpreadsheetAvailable(true);
}

// Only hour, minute and second vary; file names are built from these three.
std::tm Moment(int hour, int minute, int second) {
    std::tm moment{};
    moment.tm_year = 2015 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 2;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    return moment;
}

void ExportTest::SetClock(int hour, int minute, int second) {
    // Captures by value because the lambda outlives this call.
    SetExportClock([=] { return Moment(hour, minute, second); });
}

std::map<std::string, std::string> TextCells(const std::string& path) {
    const XlsxContent content = ReadXlsx(path);
    EXPECT_TRUE(content.read) << "not a readable workbook: " << path;
    std::map<std::string, std::string> cells;
    for (const auto& [coordinate, cell] : content.cells) {
        // A number-typed cell fails here, so text such as telephone numbers must reach the sheet
        // as text.
        EXPECT_TRUE(cell.kind == "s" || cell.kind == "inlineStr")
            << coordinate << " is of kind " << cell.kind;
        cells[coordinate] = cell.value;
    }
    return cells;
}

}  // namespace tarvolin::test
