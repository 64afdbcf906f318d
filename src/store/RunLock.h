#pragma once

#include <string>

namespace tarvolin::store {

// The proof that a run's program is alive: an exclusive flock on the run's lock file, held for the
// run's life. The kernel drops it when the process dies however it dies, which a process id
// cannot tell (ids are reused). Move-only; letting go removes the file.
class RunLock {
public:
    RunLock() = default;
    // Makes the file (and its folder, mode 0700) and takes the lock without waiting; an empty lock
    // with the reason in *error when either fails.
    static RunLock Take(const std::string& path, std::string* error);
    ~RunLock() { Release(); }
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;

    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    RunLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

enum class LockState {
    Held,     // some process holds it: the run's program is alive
    Free,     // the file is there and nobody holds it: the program is gone
    Missing,  // no file: the program is gone (its lock is made before the run is recorded)
    Unknown   // the file cannot be looked at (permissions): assume nothing
};

// Looks whether a run's lock is held. Taking the lock for a moment is the only sure test; a
// holder in this very process counts as a holder too (flock locks belong to open files).
LockState ProbeRunLock(const std::string& path);

}  // namespace tarvolin::store
