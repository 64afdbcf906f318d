#include "store/StoreBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "store/Sqlite.h"

namespace tarvolin::store {

namespace {

struct BackupFinish {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// The temporary file goes unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The same name, once both are made absolute and plain (whether or not the file is there yet).
bool SamePlace(const std::string& a, const std::string& b) {
    std::error_code failed;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, failed);
    if (failed) return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, failed);
    return !failed && first == second;
}

bool Copy(sqlite3* source, const std::string& temporary, std::string* error) {
    SqliteDb copy = SqliteOpen(temporary, SQLITE_OPEN_READWRITE, 5000, error);
    if (!copy) return false;
    {
        const std::unique_ptr<sqlite3_backup, BackupFinish> backup(
            sqlite3_backup_init(copy.get(), "main", source, "main"));
        if (!backup) {
            *error = SqliteFailure(copy.get(), "starting the copy");
            return false;
        }
        // All pages in one step: one read transaction, so one consistent moment of the store.
        const int stepped = sqlite3_backup_step(backup.get(), -1);
        if (stepped != SQLITE_DONE) {
            *error = std::string("copying the store: ") + sqlite3_errstr(stepped);
            return false;
        }
    }
    // The copy is one file, readable by any SQLite, without a log beside it.
    return SqliteExec(copy.get(), "PRAGMA journal_mode = DELETE", error);
}

}  // namespace

bool BackupStore(const std::string& storePath, const std::string& target, std::string* error) {
    struct stat info {};
    if (::stat(storePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "there is no harvest store at " + storePath;
        return false;
    }
    if (SameFile(storePath, target)) {
        *error = target + " is the store itself";
        return false;
    }
    // Its log and lock files are the store too: a copy put there would take a running harvest's
    // committed rows away.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        if (SameFile(storePath + companion, target) || SamePlace(storePath + companion, target)) {
            *error = target + " is one of the store's own files";
            return false;
        }
    }
    SqliteDb source = SqliteOpen(storePath, SQLITE_OPEN_READONLY, 5000, error);
    if (!source) return false;

    TemporaryFile temporary(target + ".part-" + std::to_string(::getpid()));
    const int fd = ::open(temporary.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = target + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!Copy(source.get(), temporary.path(), error)) return false;
    if (std::rename(temporary.path().c_str(), target.c_str()) != 0) {
        *error = target + ": " + std::strerror(errno);
        return false;
    }
    temporary.Keep();
    return true;
}

}  // namespace tarvolin::store
