#include "platform/XlsxRows.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/PendingFile.h"
#include "platform/SpreadsheetCells.h"

namespace tarvolin::platform {

// The writer opens its file by name only when the workbook closes, and tells a failure there on
// standard error in its own words. So the file is made here, at the start, and the writer is given
// the name of our descriptor: a folder renamed or removed meanwhile can no longer fail the close,
// and what fails after it (sync, rename) is ours to tell, with its own errno. What the writer can
// still fail on (a full disk) it tells in its line, which stays; ours follows. Standard error is
// never taken away for it: other threads write there too.
struct XlsxRows::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    PendingFile file;

    ~Book() {
        if (workbook) workbook_close(workbook);
    }
    // Writes the file and puts it in place; the workbook is gone afterwards whatever the outcome.
    // False with why in *reason, the errno taken before anything else can set it, else the
    // writer's own words.
    bool Finish(std::string* reason) {
        errno = 0;
        const lxw_error closed = workbook_close(std::exchange(workbook, nullptr));
        const int failure = errno;
        if (closed == LXW_NO_ERROR) return file.Keep(reason);
        *reason = failure != 0 ? std::strerror(failure) : lxw_strerror(closed);
        return false;
    }
};

namespace {

std::string Unwritten(const std::string& path, const std::string& reason) {
    return path + ": the spreadsheet could not be written" + (reason.empty() ? "" : " (" + reason + ")");
}

}  // namespace

XlsxRows::XlsxRows(std::unique_ptr<Book> book, std::string path)
    : book_(std::move(book)), path_(std::move(path)) {}

std::unique_ptr<XlsxRows> XlsxRows::Create(const std::string& path, std::string* error) {
    auto book = std::make_unique<Book>();
    if (!book->file.Create(path)) {
        *error = Unwritten(path, std::strerror(errno));
        return nullptr;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book->workbook = workbook_new_opt(book->file.WriterName().c_str(), &options);
    if (book->workbook) book->sheet = workbook_add_worksheet(book->workbook, nullptr);
    if (!book->sheet) {
        *error = path + ": the spreadsheet writer cannot be started";
        return nullptr;
    }
    return std::unique_ptr<XlsxRows>(new XlsxRows(std::move(book), path));
}

XlsxRows::~XlsxRows() = default;  // a book not kept takes its temporary file with it

bool XlsxRows::AddRow(std::span<const std::string_view> cells) {
    if (!book_ || failed_) return false;
    std::string value;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (cells[column].empty()) continue;
        const std::string_view kept = WithinCellLimit(cells[column]);
        if (kept.size() < cells[column].size()) ++cutCells_;
        value.assign(kept);
        if (worksheet_write_string(book_->sheet, row_, static_cast<lxw_col_t>(column), value.c_str(),
                                   nullptr) != LXW_NO_ERROR) {
            failed_ = true;
            return false;
        }
    }
    ++row_;
    return true;
}

bool XlsxRows::Commit(std::string* error) {
    if (!book_) return false;
    std::string reason;  // why not, when the system or the writer said
    const bool written = !failed_ && book_->Finish(&reason);
    book_.reset();
    if (!written) *error = Unwritten(path_, reason);
    return written;
}

}  // namespace tarvolin::platform
