#include "platform/XlsxRows.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/SpreadsheetCells.h"

namespace tarvolin::platform {

struct XlsxRows::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    ~Book() {
        if (workbook) Close();
    }
    // Writes the file; the workbook is gone afterwards whatever the outcome. The writer tells its
    // failures on standard error in its own words ("[ERROR] workbook_close(): …"); the caller tells
    // them in the program's, so the writer's go nowhere meanwhile.
    bool Close() {
        std::fflush(stderr);
        const int kept = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (kept >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        const lxw_error closed = workbook_close(workbook);
        const int reason = errno;
        workbook = nullptr;
        std::fflush(stderr);
        if (kept >= 0 && null >= 0) ::dup2(kept, STDERR_FILENO);
        if (kept >= 0) ::close(kept);
        if (null >= 0) ::close(null);
        errno = reason;
        return closed == LXW_NO_ERROR;
    }
};

namespace {

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

XlsxRows::XlsxRows(std::unique_ptr<Book> book, std::string path, std::string temporary)
    : book_(std::move(book)), path_(std::move(path)), temporary_(std::move(temporary)) {}

std::unique_ptr<XlsxRows> XlsxRows::Create(const std::string& path, std::string* error) {
    std::string temporary = path + ".part-" + std::to_string(::getpid());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    auto book = std::make_unique<Book>();
    book->workbook = workbook_new_opt(temporary.c_str(), &options);
    if (book->workbook) book->sheet = workbook_add_worksheet(book->workbook, nullptr);
    if (!book->sheet) {
        *error = path + ": the spreadsheet writer cannot be started";
        return nullptr;
    }
    return std::unique_ptr<XlsxRows>(new XlsxRows(std::move(book), path, std::move(temporary)));
}

XlsxRows::~XlsxRows() {
    if (!book_) return;
    book_.reset();
    ::unlink(temporary_.c_str());
}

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
    const bool closed = !failed_ && book_->Close();
    book_.reset();
    if (!closed || !SyncFile(temporary_) || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary_.c_str());
        *error = path_ + ": the spreadsheet could not be written" +
                 (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : std::string());
        return false;
    }
    return true;
}

}  // namespace tarvolin::platform
