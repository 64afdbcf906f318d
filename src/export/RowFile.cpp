/*
 * Writes the seven-column header row and then data rows into either a streamed .xlsx writer or a
 * .csv stream. Create picks the kind by extension. For .csv it opens a pending file, writes the
 * byte-order mark, and writes the header through Add. Add appends rows and keeps a sticky failure
 * flag. Commit finishes the file and renames it into place. Discard, run on failure, on
 * move-assignment and in the destructor, drops whatever is unfinished. Csv fields pass through
 * SafeCell before quoting.
 */
#include "export/RowFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "export/ExportTexts.h"
#include "export/SafeCells.h"

namespace tarvolin {

namespace {

// Written once at the start of a csv file, before the header row.
constexpr char kBom[] = "\xEF\xBB\xBF";

// ASCII letters only; UTF-8 bytes, all 0x80 or above, pass unchanged. So ".XLSX" becomes ".xlsx".
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The size check comes first so the offset cannot wrap below zero on a short text.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Must run straight after the failing call, before anything else can change errno.
std::string SystemReason(const std::string& doing) {
    return doing + ": " + std::strerror(errno);
}

// The returned views point into keep, so keep must outlive every use of the fields.
RowFile::Fields Headers(std::array<std::string, 7>& keep) {
    RowFile::Fields fields;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        keep[i] = TextToUtf8(export_texts::AllColumnHeaders()[i]);
        fields[i] = keep[i];
    }
    return fields;
}

}  // namespace

// For example, a"b becomes "a""b".
std::string CsvQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvField(std::string_view text) {
    // Made safe first, so the quoting test sees the final text, a leading apostrophe included. For
    // example, a,b is written as "a,b".
    std::string cell = SafeCell(text);
    // One pass over the cell; find_first_of would search the set once for every character.
    const bool plain = std::none_of(cell.begin(), cell.end(),
                                    [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (plain) return cell;
    return CsvQuoted(cell);
}

// On false, kind is left as it was.
bool RowFile::KindOf(const std::string& path, Kind& kind) {
    const std::string lower = Lower(path);
    if (EndsWith(lower, ".xlsx"))
        kind = Kind::Xlsx;
    else if (EndsWith(lower, ".csv"))
        kind = Kind::Csv;
    else
        return false;
    return true;
}

bool RowFile::CanWrite(const std::string& path, std::string* error) {
    struct stat info {};
    // A failed stat, such as no file there yet, falls through to the probe.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = path + " is a folder";
        return false;
    }
    // A file of its own beside the target, gone again with the probe.
    platform::PendingFile probe;
    if (probe.Create(path)) return true;
    *error = SystemReason(path);
    return false;
}

RowFile RowFile::Create(const std::string& path, std::string* error) {
    RowFile file;
    if (!KindOf(path, file.kind_)) {
        *error = path + ": the file name must end in .xlsx or .csv";
        // The returned object is empty, so Open is false. The local file is destroyed and takes
        // any pending file with it.
        return {};
    }
    file.path_ = path;
    if (file.kind_ == Kind::Xlsx) {
        // The writer renames into place itself; it needs no name of ours.
        file.xlsx_ = platform::XlsxRows::Create(path, error);
        if (!file.xlsx_) return {};
    } else {
        // A stream of its own over the file, which the pending file keeps until it is in place.
        const int fd =
            file.pending_.Create(path) ? ::fcntl(file.pending_.Descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
        file.csv_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file.csv_) {
            *error = SystemReason(path);
            if (fd >= 0) ::close(fd);
            return {};
        }
        std::fputs(kBom, file.csv_);
    }
    std::array<std::string, 7> keep;
    // Add's result is not checked here. A failed header write sets failed_, which Commit reports.
    file.Add(Headers(keep));
    // The header row counted by Add is taken back out, so Rows counts data rows only; lines_ keeps
    // it.
    file.rows_ = 0;
    return file;
}

RowFile::~RowFile() {
    Discard();
}

RowFile::RowFile(RowFile&& other) noexcept {
    *this = std::move(other);
}

RowFile& RowFile::operator=(RowFile&& other) noexcept {
    // Without this check, Discard would remove the file about to be kept.
    if (this == &other) return *this;
    Discard();
    kind_ = other.kind_;
    path_ = std::move(other.path_);
    pending_ = std::move(other.pending_);
    // Exchanged, so the moved-from object's destructor cannot close the stream now held here.
    csv_ = std::exchange(other.csv_, nullptr);
    xlsx_ = std::move(other.xlsx_);
    rows_ = other.rows_;
    lines_ = other.lines_;
    failed_ = other.failed_;
    cutCells_ = other.cutCells_;
    return *this;
}

bool RowFile::Add(const Fields& fields) {
    if (kind_ == Kind::Csv) {
        if (!csv_) return false;
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) line += ',';
            line += CsvField(fields[i]);
        }
        line += "\r\n";
        // A short write sets failed_ for good. This Add and every later one then answer false.
        if (std::fwrite(line.data(), 1, line.size(), csv_) != line.size()) failed_ = true;
    } else {
        if (!xlsx_) return false;
        if (!xlsx_->AddRow(fields)) failed_ = true;
        // The writer's running total, not an increment.
        cutCells_ = xlsx_->CutCells();
    }
    // Counted even when the write failed.
    ++lines_;
    ++rows_;
    return !failed_;
}

bool RowFile::Commit(std::string* error) {
    if (kind_ == Kind::Xlsx) {
        const bool saved = !failed_ && xlsx_ && xlsx_->Commit(error);
        // Replaces any reason the writer gave, since the earlier failure is the one to report.
        if (failed_) *error = path_ + ": the spreadsheet could not be written";
        Discard();
        return saved;
    }
    // After a finished or failed Commit the stream is gone, so this returns false with *error
    // untouched.
    if (!csv_) return false;
    const bool flushed = std::fflush(csv_) == 0;
    const bool closed = std::fclose(std::exchange(csv_, nullptr)) == 0;
    std::string reason;
    if (!failed_ && flushed && closed && pending_.Keep(&reason)) return true;
    *error = reason.empty() ? SystemReason(path_) : path_ + ": " + reason;
    Discard();
    return false;
}

std::string RowFile::CutNotice() const {
    // One cut cell gives "…: 1 cell was longer…", two give "…: 2 cells were longer…".
    if (cutCells_ == 0) return {};
    return path_ + ": " + std::to_string(cutCells_) + (cutCells_ == 1 ? " cell was" : " cells were") +
           " longer than a spreadsheet cell holds and cut at 32,767 characters";
}

void RowFile::Discard() {
    // Closed unchecked: the file is being dropped anyway.
    if (csv_) std::fclose(std::exchange(csv_, nullptr));
    pending_.Discard();
    xlsx_.reset();
}

}  // namespace tarvolin
