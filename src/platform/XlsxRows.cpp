#include "platform/XlsxRows.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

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
    int fd = -1;  // the temporary file
    ~Book() {
        if (workbook) workbook_close(workbook);
        if (fd >= 0) ::close(fd);
    }
    // Writes the file; the workbook is gone afterwards whatever the outcome. False with why in
    // *reason, the errno taken before anything else can set it, else the writer's own words.
    bool Close(std::string* reason) {
        errno = 0;
        const lxw_error closed = workbook_close(std::exchange(workbook, nullptr));
        const int failure = errno;
        if (closed != LXW_NO_ERROR) {
            *reason = failure != 0 ? std::strerror(failure) : lxw_strerror(closed);
            return false;
        }
        if (::fsync(fd) == 0) return true;
        *reason = std::strerror(errno);
        return false;
    }
};

namespace {

// The name the writer opens: the descriptor's own under /proc, or without /proc the file's name.
std::string WriterName(int fd, const std::string& temporary) {
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    return ::access(name.c_str(), W_OK) == 0 ? name : temporary;
}

std::string Unwritten(const std::string& path, const std::string& reason) {
    return path + ": the spreadsheet could not be written" + (reason.empty() ? "" : " (" + reason + ")");
}

}  // namespace

XlsxRows::XlsxRows(std::unique_ptr<Book> book, std::string path, std::string temporary)
    : book_(std::move(book)), path_(std::move(path)), temporary_(std::move(temporary)) {}

std::unique_ptr<XlsxRows> XlsxRows::Create(const std::string& path, std::string* error) {
    std::string temporary = path + ".part-" + std::to_string(::getpid());
    auto book = std::make_unique<Book>();
    book->fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (book->fd < 0) {
        *error = Unwritten(path, std::strerror(errno));
        return nullptr;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book->workbook = workbook_new_opt(WriterName(book->fd, temporary).c_str(), &options);
    if (book->workbook) book->sheet = workbook_add_worksheet(book->workbook, nullptr);
    if (!book->sheet) {
        book.reset();
        ::unlink(temporary.c_str());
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
    std::string reason;  // why not, when the system or the writer said
    bool written = !failed_ && book_->Close(&reason);
    book_.reset();
    if (written && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (written) return true;
    ::unlink(temporary_.c_str());
    *error = Unwritten(path_, reason);
    return false;
}

}  // namespace tarvolin::platform
