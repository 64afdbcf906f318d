/*
 * Finds the folders the program works with on Linux: the config, desktop, documents, temporary and
 * export folders, and the program's own folder, read from /proc/self/exe. Answers based on the
 * home folder start from $HOME with its trailing slashes stripped. The desktop and documents
 * folders look first in user-dirs.dirs under the config folder, then fall back to defaults under
 * home. ExportFolder uses the run directory when it can be written, else the documents folder.
 * MakeSureDirectoryPathExists creates a path's folders one level at a time.
 */
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace tarvolin::platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so HOME="" yields the fallback.
    return value && *value ? std::string(value) : fallback;
}

std::string HomeFolder() {
    std::string home = EnvOr("HOME", "");
    // The loop stops at one character, so a HOME of "/" stays "/" rather than becoming empty.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

}  // namespace

std::string UserConfigFolder() {
    const std::string home = HomeFolder();
    const std::string config = EnvOr("XDG_CONFIG_HOME", "");
    // A relative XDG_CONFIG_HOME is not to be used (the XDG base directory rules): the home default stands.
    if (!config.empty() && config.front() == '/') return config;
    return home.empty() ? std::string() : home + "/.config";
}

namespace {

std::string WithOneTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path + '/';
}

// A folder of user-dirs.dirs, a shell assignment such as XDG_DESKTOP_DIR="$HOME/Desktop". A folder
// set to the home folder itself means the user has no separate folder of that kind.
std::string FromUserDirs(const std::string& home, std::string_view name) {
    const std::string config = UserConfigFolder();
    if (config.empty()) return {};
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = std::string(name) + "=";
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is replaced: with home /home/u, "$HOME/Desktop" becomes
        // /home/u/Desktop, while any other variable fails the absolute-path check below.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Giving both sides exactly one trailing slash makes "/home/u/" and "/home/u" count as the
        // same folder.
        if (value.empty() || value.front() != '/' ||
            WithOneTrailingSlash(value) == WithOneTrailingSlash(home))
            return {};
        // The first line with the key decides, and later lines are not read.
        return value;
    }
    return {};
}

}  // namespace

std::string RunDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink does not report truncation, so a length equal to the buffer size may be cut
        // short; the buffer then doubles and the read repeats.
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            const size_t slash = path.rfind('/');
            if (slash == std::string::npos) return {};
            // A program in the root folder gives "/" rather than an empty string.
            return slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string DesktopFolder() {
    const std::string home = HomeFolder();
    const std::string fromSetting = FromUserDirs(home, "XDG_DESKTOP_DIR");
    if (!fromSetting.empty() && PathIsDirectory(fromSetting)) return WithOneTrailingSlash(fromSetting);
    if (!home.empty() && PathIsDirectory(home + "/Desktop")) return home + "/Desktop/";
    return {};
}

std::string TempFolder() {
    return WithOneTrailingSlash(EnvOr("TMPDIR", "/tmp"));
}

bool IsWritableFolder(const std::string& path) {
    return PathIsDirectory(path) && access(path.c_str(), W_OK) == 0;
}

std::string DocumentsFolder() {
    const std::string home = HomeFolder();
    std::string documents = FromUserDirs(home, "XDG_DOCUMENTS_DIR");
    // The fallback home folder is empty when HOME is unset.
    if (documents.empty() || !PathIsDirectory(documents)) return home;
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    return documents;
}

std::string ExportFolderFor(const std::string& runDirectory, bool runDirectoryWritable,
                            const std::string& documentsFolder) {
    const std::string& base = runDirectoryWritable ? runDirectory : documentsFolder;
    if (base.empty()) return {};
    return WithOneTrailingSlash(base) + "导出表格";
}

std::string ExportFolder() {
    const std::string runDirectory = RunDirectory();
    if (runDirectory.empty()) return {};
    const bool writable = IsWritableFolder(runDirectory);
    // The documents folder is looked up only when it will be used.
    return ExportFolderFor(runDirectory, writable, writable ? std::string() : DocumentsFolder());
}

bool PathIsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeSureDirectoryPathExists(const std::string& path) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos) return true;  // nothing but a file name: the current folder
    // Starting at index 1 skips the leading slash of an absolute path; for "a/b/c.txt" the loop
    // creates "a", then "a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos && slash <= last;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (folder.empty() || folder.back() == '/') continue;  // doubled separators
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
        // EEXIST is also reported when a file stands there, so the folder is checked to be a
        // directory.
        if (!PathIsDirectory(folder)) return false;
    }
    return true;
}

}  // namespace tarvolin::platform
