#include "platform/SpreadsheetFile.h"

#include <xlsxwriter.h>

#include "platform/PendingFile.h"

namespace tarvolin::platform {
namespace {

bool WriteWorkbook(const CellGrid& cells, const std::string& sheetName, const std::string& path) {
    // Cells come out of the grid in row order, which is all that constant-memory mode needs; it
    // keeps the library from holding a second copy of every text.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.c_str());
    bool written = sheet != nullptr;
    if (written) {
        std::string kept;
        cells.ForEach([&](int row, int column, const std::string& text) {
            // A longer text would make the writer refuse the whole file.
            kept.assign(WithinCellLimit(text));
            if (worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                                       static_cast<lxw_col_t>(column - 1), kept.c_str(),
                                       nullptr) != LXW_NO_ERROR)
                written = false;
        });
    }
    // Closing frees the workbook whether or not it could be written.
    const bool closed = workbook_close(workbook) == LXW_NO_ERROR;
    return written && closed;
}

}  // namespace

bool WriteXlsxFile(const CellGrid& cells, const std::string& sheetName, const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    PendingFile file;
    std::string reason;
    // Through the file's descriptor: a folder renamed meanwhile cannot fail the writer's close.
    return file.Create(path) && WriteWorkbook(cells, sheetName, file.WriterName()) && file.Keep(&reason);
}

}  // namespace tarvolin::platform
