#include "store/StoreFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/FileDescriptor.h"
#include "store/StorePaths.h"

namespace tarvolin::store {

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

using Descriptor = platform::FileDescriptor;

const char* KindOf(mode_t mode) {
    static constexpr struct {
        mode_t type;
        const char* name;
    } kKinds[] = {{S_IFCHR, "a character device"}, {S_IFBLK, "a block device"}, {S_IFIFO, "a fifo"},
                  {S_IFSOCK, "a socket"},          {S_IFDIR, "a folder"},       {S_IFLNK, "a link"}};
    for (const auto& kind : kKinds)
        if ((mode & S_IFMT) == kind.type) return kind.name;
    return "not a regular file";
}

std::string Refusal(const std::string& path, mode_t mode) {
    return path + " is " + KindOf(mode) + ", not a store file; it was left as it is";
}

std::string SystemReason(const std::string& doing) {
    return doing + ": " + std::strerror(errno);
}

// Mode 0600 on the open file when it is ours to change and wider.
void MakePrivate(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return;
    if ((info.st_mode & 077) != 0) ::fchmod(fd, kPrivateFile);
}

// A companion that SQLite made beside the store: never through a link.
void MakeCompanionPrivate(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() >= 0) MakePrivate(fd.get());
}

// Whether the file's header is that of an SQLite database with our application id.
bool IsOurStore(int fd, int applicationId) {
    unsigned char header[72];
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    const auto id = static_cast<int>((std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                                     (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]});
    return id == applicationId;
}

CheckedStoreFile Checked(int fd, bool made) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return {true, made, info.st_dev, info.st_ino};
}

// By device and inode, so that no spelling of the path (a trailing '/', a link) tells them apart.
bool IsDefaultStoreFolder(const struct stat& folder) {
    struct stat own {};
    return ::stat(DefaultStoreFolder().c_str(), &own) == 0 && own.st_dev == folder.st_dev &&
           own.st_ino == folder.st_ino;
}

}  // namespace

bool CheckedStoreFile::StillAt(const std::string& path) const {
    struct stat info {};
    return ok && ::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

CheckedStoreFile CheckStoreFile(const std::string& path, int applicationId, std::string* error) {
    // Two turns: a file that another program makes between our look and our making is looked at again.
    for (int turn = 0; turn < 2; ++turn) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                *error = SystemReason("cannot look at the store file " + path);
                return {};
            }
            const Descriptor fd(
                ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
            if (fd.get() >= 0) return Checked(fd.get(), true);
            if (errno == EEXIST) continue;
            *error = SystemReason("cannot make the store file " + path);
            return {};
        }
        // A link counts by what it leads to; a device is never opened at all.
        if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
            *error = path + " is a link to nothing (" + std::strerror(errno) + "); it was left as it is";
            return {};
        }
        if (!S_ISREG(info.st_mode)) {
            *error = Refusal(path, info.st_mode);
            return {};
        }
        const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0) {
            *error = SystemReason("cannot open the store file " + path);
            return {};
        }
        // What was opened is what was looked at: a regular file still.
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            *error = Refusal(path, info.st_mode);
            return {};
        }
        if (IsOurStore(fd.get(), applicationId)) {
            MakePrivate(fd.get());
            MakeCompanionPrivate(path + "-wal");
            MakeCompanionPrivate(path + "-shm");
        }
        return Checked(fd.get(), false);
    }
    *error = "the store file " + path + " keeps changing under us";
    return {};
}

void KeepFolderPrivate(const std::string& folder, StoreUse use, std::string* warning) {
    // Any other folder that holds a store is the user's to set: a store named into ~/Documents must
    // not close ~/Documents. The file itself is 0600, and SQLite gives its -wal and -shm its mode.
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !IsDefaultStoreFolder(info)) return;
    // A shared folder such as /tmp is meant to be wide; the file itself is private.
    if ((info.st_mode & 077) == 0 || (info.st_mode & S_ISVTX) != 0) return;
    if (info.st_uid == ::geteuid()) {
        if (use == StoreUse::Write) ::fchmod(fd.get(), kPrivateFolder);
        return;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    *warning = "the store's folder " + folder + " belongs to another user and is open to others (mode " +
               mode + "); it was left as it is";
}

}  // namespace tarvolin::store
