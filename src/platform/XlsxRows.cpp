#include "platform/XlsxRows.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/SpreadsheetCells.h"

namespace tarvolin::platform {

// The writer opens its file by name only when the workbook closes, and tells a failure there on
// standard error in its own words. So the file is made here, at the start, and the writer is given
// the name of our descriptor: a folder renamed or removed meanwhile can no longer fail the close,
// and what fails after it (sync, rename) is ours to tell, with its own errno. What the writer can
// still fail on (a full disk) it tells in its line, which stays; ours follows. Standard error is
// never taken away for it: other threads write there too.
//
// The temporary file is reached through its folder's descriptor, so that it goes when the file is
// not written even if the folder was renamed meanwhile; the file itself is renamed into place by
// its path, so that it lands where it was asked for or not at all.
struct XlsxRows::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    FileDescriptor folder;  // the target's folder
    FileDescriptor fd;      // the temporary file
    std::string name;       // the temporary file's, in folder
    bool kept = false;      // renamed into place

    ~Book() {
        if (workbook) workbook_close(workbook);
        if (fd && !kept) {
            // Emptied first: should it stay, no contact data stays with it.
            (void)::ftruncate(fd.get(), 0);
            ::unlinkat(folder.get(), name.c_str(), 0);
        }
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
        if (::fsync(fd.get()) == 0) return true;
        *reason = std::strerror(errno);
        return false;
    }
    // A new temporary file beside the target, under a name no other book uses; false with errno
    // set.
    bool Begin(const std::string& path) {
        static std::atomic<unsigned> counter{0};
        const std::size_t slash = path.rfind('/');
        const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        folder.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return false;
        do {
            name = base + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            fd.Reset(::openat(folder.get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        } while (!fd && errno == EEXIST);
        return static_cast<bool>(fd);
    }
    bool Keep(const std::string& path, std::string* reason) {
        kept = ::renameat(folder.get(), name.c_str(), AT_FDCWD, path.c_str()) == 0;
        if (!kept) *reason = std::strerror(errno);
        return kept;
    }
};

namespace {

std::string Unwritten(const std::string& path, const std::string& reason) {
    return path + ": the spreadsheet could not be written" + (reason.empty() ? "" : " (" + reason + ")");
}

// The name the writer opens: the descriptor's own under /proc, or without /proc the file's path.
std::string WriterName(int fd, const std::string& temporaryPath) {
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    return ::access(name.c_str(), W_OK) == 0 ? name : temporaryPath;
}

}  // namespace

XlsxRows::XlsxRows(std::unique_ptr<Book> book, std::string path)
    : book_(std::move(book)), path_(std::move(path)) {}

std::unique_ptr<XlsxRows> XlsxRows::Create(const std::string& path, std::string* error) {
    auto book = std::make_unique<Book>();
    if (!book->Begin(path)) {
        *error = Unwritten(path, std::strerror(errno));
        return nullptr;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const std::size_t slash = path.rfind('/');
    const std::string temporaryPath =
        (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + book->name;
    book->workbook = workbook_new_opt(WriterName(book->fd.get(), temporaryPath).c_str(), &options);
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
    const bool written = !failed_ && book_->Close(&reason) && book_->Keep(path_, &reason);
    book_.reset();
    if (!written) *error = Unwritten(path_, reason);
    return written;
}

}  // namespace tarvolin::platform
