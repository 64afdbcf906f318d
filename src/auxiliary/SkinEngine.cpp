#include "auxiliary/SkinEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "auxiliary/FileReplace.h"
#include "auxiliary/SkinEngineImage.h"
#include "auxiliary/Skins.h"
#include "platform/FileDescriptor.h"
#include "platform/Folders.h"

namespace tarvolin {
namespace {

constexpr const char* kEngineFileName = "hrttp.dll";
constexpr const char* kSkinFileName = "1.she";

// The engine of the process: loaded at most once and never unloaded, because the look it gave
// the windows may still be in use while the process ends.
SkinEngineLibrary& ProcessEngine() {
    static auto* engine = [] {
        const std::string runDirectory = platform::RunDirectory();
        const bool writable = platform::IsWritableFolder(runDirectory);
        return new SkinEngineLibrary(SkinEnginePath(SkinEngineFolder(runDirectory, writable)));
    }();
    return *engine;
}

// A folder (not a link) of this user's that no one else may enter.
bool IsPrivateFolderOfOurs(const std::string& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

bool IsFileOfOurs(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

using Descriptor = platform::FileDescriptor;

// name in folder, however many slashes the folder ends with ("/" itself included).
std::string InFolder(std::string folder, const std::string& name) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name;
}

// The folder name in parent, made 0700 when missing; empty unless it then is a private folder of
// ours. One of ours left wider by an older copy is narrowed, through the folder itself, never a link.
std::string PrivateFolderIn(const std::string& parent, const std::string& name) {
    const std::string folder = InFolder(parent, name);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::fchmod(fd.get(), 0700);
    return IsPrivateFolderOfOurs(folder) ? folder : std::string();
}

}  // namespace

std::string SkinEnginePath(const std::string& runDirectory) {
    if (runDirectory.empty()) return {};
    const bool hasSeparator = runDirectory.back() == '/';
    return runDirectory + (hasSeparator ? "" : "/") + kEngineFileName;
}

std::string SkinFilePath(const std::string& tempFolder) {
    return InFolder(tempFolder, kSkinFileName);
}

std::string SkinEngineFolder(const std::string& runDirectory, bool runDirectoryWritable) {
    if (runDirectoryWritable || runDirectory.empty()) return runDirectory;
    const std::filesystem::path folder =
        std::filesystem::path(runDirectory) / TARVOLIN_PRIVATE_LIBDIR_FROM_BINDIR;
    std::string normal = folder.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool DeploySkinEngine(const std::string& runDirectory, bool runDirectoryWritable) {
    return runDirectoryWritable && WriteSkinEngine(runDirectory);
}

bool WriteSkinEngine(const std::string& runDirectory) {
    const std::string path = SkinEnginePath(runDirectory);
    return !path.empty() && ReplaceFileContents(path, SkinEngineImage());
}

std::string SkinFolder(const std::string& runtimeFolder, const std::string& tempFolder) {
    // The runtime folder is shared by every program of the user's: ours is a folder of its own there.
    if (!runtimeFolder.empty() && runtimeFolder[0] == '/' && IsPrivateFolderOfOurs(runtimeFolder))
        if (std::string folder = PrivateFolderIn(runtimeFolder, "tarvolin"); !folder.empty()) return folder;
    if (tempFolder.empty()) return {};
    return PrivateFolderIn(tempFolder, "tarvolin-" + std::to_string(::geteuid()));
}

void ApplySkin(SkinEngineLibrary& engine, int n, const std::string& folder) {
    if (folder.empty()) return;
    const std::string path = SkinFilePath(folder);
    // A failed write leaves the file that is there, and the engine is attached with that, when it
    // is ours.
    if (n >= 1 && n <= kSkinCount) ReplaceFileContents(path, SkinData(n));
    if (IsFileOfOurs(path)) engine.AttachEx(path, "");
}

void DeploySkinEngine() {
    const std::string runDirectory = platform::RunDirectory();
    DeploySkinEngine(runDirectory, platform::IsWritableFolder(runDirectory));
}

void ApplySkin(int n) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ApplySkin(ProcessEngine(), n, SkinFolder(runtime ? runtime : "", platform::TempFolder()));
}

void DetachSkin() {
    ProcessEngine().Detach();
}

}  // namespace tarvolin
