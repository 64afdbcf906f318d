/*
 * Create opens the target's folder and an exclusively created sibling inside it. The caller writes
 * through the descriptor or WriterName, and then Keep syncs the file and renames it over the
 * target, or Discard empties and unlinks it. Both close the two descriptors, so a later Discard,
 * the destructor's included, does nothing.
 */
#include "platform/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvolin::platform {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that the base name is path.substr(folder.size()): "a/b.txt" gives "a/"
    // and "b.txt"; a bare name gives "" and the current folder is opened.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this == &other) return *this;
    // The file this object holds goes before another's is taken over.
    Discard();
    folder_ = std::move(other.folder_);
    fd_ = std::move(other.fd_);
    target_ = std::move(other.target_);
    name_ = std::move(other.name_);
    return *this;
}

bool PendingFile::Create(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    Discard();
    const std::string folder = FolderOf(path);
    folder_.Reset(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return false;
    const std::string base = path.substr(folder.size());
    // The pid and the counter make names such as "b.txt.part-1234-7"; only EEXIST tries the next
    // number, and any other error stops.
    do {
        name_ = base + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // 0666 lets the umask decide the mode, as for any file the user saves.
        fd_.Reset(::openat(folder_.get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666));
    } while (!fd_ && errno == EEXIST);
    if (!fd_) return false;
    target_ = path;
    return true;
}

std::string PendingFile::WriterName() const {
    const std::string own = "/proc/self/fd/" + std::to_string(fd_.get());
    // The /proc name is used only when access finds it writable, for example where /proc is
    // mounted.
    return ::access(own.c_str(), W_OK) == 0 ? own : FolderOf(target_) + name_;
}

bool PendingFile::Keep(std::string* reason) {
    if (!fd_) return false;
    // Data is synced before the rename, so the target name never points at unwritten data; on
    // failure both descriptors stay open, so Discard or the destructor can still remove the file.
    if (::fsync(fd_.get()) != 0 || ::renameat(folder_.get(), name_.c_str(), AT_FDCWD, target_.c_str()) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    fd_.Reset();
    folder_.Reset();
    return true;
}

void PendingFile::Discard() {
    if (!fd_) return;
    // Emptied first: should the name stay, no data stays with it.
    (void)::ftruncate(fd_.get(), 0);
    ::unlinkat(folder_.get(), name_.c_str(), 0);
    fd_.Reset();
    folder_.Reset();
}

}  // namespace tarvolin::platform
