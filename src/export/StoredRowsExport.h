#pragma once

#include <optional>
#include <string>

#include "export/RowFile.h"
#include "shell/Controls.h"
#include "store/HarvestStore.h"
#include "text/Text.h"

namespace tarvolin {

// Which stored rows an export takes: one run's, a keyword's runs', or every run's (oldest first),
// and whether only the first row of each company.
struct StoredRowsChoice {
    RunId run = 0;                // 0: not one run
    std::optional<Text> keyword;  // with run 0: this keyword's runs; none: every run
    bool unique = false;          // one row per company (same detail page, or same name and telephone)
};

struct StoredRowsExportResult {
    bool written = false;
    bool nothingStored = false;  // the choice held no row, so no file was made
    long long rows = 0;
    std::string error;       // why not, when not written
    long long cutCells = 0;  // cells cut at the most a spreadsheet cell holds
    std::string notice;      // what to tell of them beside success, in UTF-8; empty when none
};

// A stored row's seven texts as a row file takes them; views into the row.
RowFile::Fields FieldsOf(const StoredRow& row);

// Visits the chosen rows in their order, streamed; false (with the store's reason in LastError)
// when reading failed. A visitor that answers false ends the walk early.
bool ForEachChosenRow(HarvestStore& store, const StoredRowsChoice& choice,
                      const HarvestStore::RowVisitor& visit);

// Writes the chosen rows to path (.xlsx or .csv by its extension) from the store, streamed: any
// number of rows takes the same memory, and the file appears complete or not at all. No rows is a
// failure and makes no file: a mistyped keyword or an empty run must not read as an export that worked.
StoredRowsExportResult ExportStoredRows(HarvestStore& store, const StoredRowsChoice& choice,
                                        const std::string& path);

// The save dialog for stored rows, as the menu's all-columns export asks it: .xlsx, a name of
// namePrefix and the time, on the desktop.
SaveDialogSpec StoredRowsDialog(const Text& namePrefix);

// The path the dialog gave, with .xlsx added when it names neither .xlsx nor .csv.
std::string StoredRowsPath(const Text& chosen);

// Tells the outcome on the status bar as the menu exports do.
void TellStoredRowsExport(Controls& controls, const StoredRowsExportResult& result);

}  // namespace tarvolin
