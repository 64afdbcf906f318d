#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tarvolin::platform {

// An .xlsx file written row by row, in order, in the writer's constant-memory mode: memory stays
// flat for any number of rows. The file is written under a temporary name beside the target and
// renamed into place by Commit, so it is there complete or not at all.
class XlsxRows {
public:
    // Null with the reason in *error when the file cannot be begun: its temporary file is made
    // here, so a folder that cannot take it fails now, not after the last row.
    static std::unique_ptr<XlsxRows> Create(const std::string& path, std::string* error);
    ~XlsxRows();  // without a Commit, the temporary file goes
    XlsxRows(const XlsxRows&) = delete;
    XlsxRows& operator=(const XlsxRows&) = delete;

    // The next row's cells (UTF-8), from column A; empty cells are left out, and a cell longer than
    // a spreadsheet cell holds is cut at the limit (CutCells counts them). False once a write failed
    // (for instance past the sheet's last row).
    bool AddRow(std::span<const std::string_view> cells);
    // Finishes the file and renames it into place; false with the reason in *error.
    bool Commit(std::string* error);
    long long CutCells() const { return cutCells_; }

private:
    struct Book;
    XlsxRows(std::unique_ptr<Book> book, std::string path);
    std::unique_ptr<Book> book_;
    std::string path_;
    unsigned row_ = 0;
    bool failed_ = false;
    long long cutCells_ = 0;
};

}  // namespace tarvolin::platform
