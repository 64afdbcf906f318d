#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/PendingFile.h"
#include "platform/XlsxRows.h"

namespace tarvolin {

// A file of harvested rows for other programs: the seven columns under their headers, as .xlsx
// (streamed row by row, so any number of rows takes the same memory) or as .csv in UTF-8 with a byte-order
// mark, so spreadsheet programs show the Chinese. Written under a temporary name beside the target and
// renamed into place by Commit: a file is there complete or not at all, and an earlier one stays until then.
class RowFile {
public:
    using Fields = std::array<std::string_view, 7>;

    enum class Kind { Csv, Xlsx };
    // By the path's extension (either case): .xlsx, else .csv; nothing for any other.
    static bool KindOf(const std::string& path, Kind& kind);

    // Whether a file can be made at path, asked before a long harvest rather than after it: a probe
    // beside it, made and removed at once. False with the reason in *error.
    static bool CanWrite(const std::string& path, std::string* error);

    // Opens the temporary file; an empty object (Open false) with the reason in *error on failure.
    static RowFile Create(const std::string& path, std::string* error);
    RowFile() = default;
    ~RowFile();  // without a Commit, the temporary file goes
    RowFile(RowFile&& other) noexcept;
    RowFile& operator=(RowFile&& other) noexcept;

    bool Open() const { return csv_ != nullptr || xlsx_ != nullptr; }
    // One row of UTF-8 texts.
    bool Add(const Fields& fields);
    // Finishes the file and renames it into place; false with the reason in *error.
    bool Commit(std::string* error);
    long long Rows() const { return rows_; }
    // Cells of an .xlsx file cut at the most a spreadsheet cell holds.
    long long CutCells() const { return cutCells_; }
    // What to tell the user once when cells were cut; empty when none was.
    std::string CutNotice() const;

private:
    void Discard();
    Kind kind_ = Kind::Csv;
    std::string path_;
    platform::PendingFile pending_;  // a csv file until it is whole
    std::FILE* csv_ = nullptr;
    std::unique_ptr<platform::XlsxRows> xlsx_;
    long long rows_ = 0;   // below the headers
    long long lines_ = 0;  // with the headers
    bool failed_ = false;
    long long cutCells_ = 0;
};

// A field as one CSV value, made safe for spreadsheets and terminals (SafeCell): quoted when it holds
// a comma, a quote or a line break.
std::string CsvField(std::string_view text);
// The text between double quotes, the quotes in it doubled.
std::string CsvQuoted(std::string_view text);

}  // namespace tarvolin
