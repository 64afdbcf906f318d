#include "store/DamagedStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvolin::store {

namespace {

// The companions SQLite keeps beside a database in WAL mode. A log left beside a new store of the
// same name would be replayed into it, so it must go with the damaged file.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0 || errno != ENOENT;
}

}  // namespace

std::string DamagedName(const std::string& path, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return path + ".damaged-" + stamp;
}

std::string MoveStoreAside(const std::string& path, std::string* error) {
    // A second damaged file within the same second gets a number after the time.
    const std::string base = DamagedName(path, std::time(nullptr));
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n)
        target = base + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        *error = "cannot move the damaged store " + path + " aside: " + std::strerror(errno);
        return {};
    }
    for (const char* suffix : kCompanions) {
        const std::string from = path + suffix;
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, (target + suffix).c_str(), RENAME_NOREPLACE) != 0 &&
            errno != ENOENT) {
            *error = "cannot move " + from + " aside: " + std::strerror(errno);
            return {};
        }
    }
    return target;
}

}  // namespace tarvolin::store
