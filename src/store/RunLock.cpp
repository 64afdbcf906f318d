#include "store/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "store/StorePaths.h"

namespace tarvolin::store {

RunLock RunLock::Take(const std::string& path, std::string* error) {
    if (!MakePrivateFolders(FolderOf(path), error)) return {};
    // Close-on-exec: a program started from ours must not keep our run alive after we die.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot make the run's lock file " + path + ": " + std::strerror(errno);
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return {};
    }
    return RunLock(fd, path);
}

RunLock::RunLock(RunLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void RunLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so no one ever finds the file of a run that is over.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

LockState ProbeRunLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? LockState::Missing : LockState::Unknown;
    LockState state = LockState::Free;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        state = errno == EWOULDBLOCK ? LockState::Held : LockState::Unknown;
    ::close(fd);
    return state;
}

}  // namespace tarvolin::store
