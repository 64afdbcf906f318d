/*
 * Works out where the store and its run locks live from the environment, falling back to the home
 * folder in the user database. It makes chains of folders with mode 0700 and accepts any part that
 * already exists as a folder.
 */
#include "store/StorePaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarvolin::store {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    // HOME wins when it is set and not empty; otherwise the user database's entry for the real
    // user id is used.
    if (std::string home = Environment("HOME"); !home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

bool MakeOneFolder(const std::string& folder, std::string* error) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);  // whatever the umask took away or left
        return true;
    }
    const int reason = errno;
    struct stat info {};
    // An existing folder counts as made. An existing non-folder is reported as ENOTDIR, so the
    // message names the real trouble.
    if (reason == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    *error = "cannot make the folder " + folder + ": " + std::strerror(reason == EEXIST ? ENOTDIR : reason);
    return false;
}

}  // namespace

std::string DefaultStorePath() {
    if (std::string named = Environment("TARVOLIN_STORE"); !named.empty()) return named;
    return DefaultStoreFolder() + "/harvest.sqlite3";
}

std::string DefaultStoreFolder() {
    std::string data = Environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (data.empty() || data[0] != '/') data = HomeFolder() + "/.local/share";
    return data + "/tarvolin";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // For example, "harvest.sqlite3" gives ".", "/harvest.sqlite3" gives "/", and "a/b/c" gives
    // "a/b".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool MakePrivateFolders(const std::string& folder, std::string* error) {
    // The search starts at 1 to skip a leading slash, so "/home/u/x" makes "/home", "/home/u",
    // then "/home/u/x"; only folders made here get their mode changed.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        if (!MakeOneFolder(folder.substr(0, slash), error)) return false;
    return MakeOneFolder(folder, error);
}

std::string RunLockPath(const std::string& storePath, RunId run, StoreTime started) {
    // The run id and start time in clock ticks give each run its own lock name beside the store;
    // for example, run 7 gives "<store>.locks/run-7-<ticks>.lock".
    return storePath + ".locks/run-" + std::to_string(run) + "-" +
           std::to_string(started.time_since_epoch().count()) + ".lock";
}

}  // namespace tarvolin::store
