#include "auxiliary/SkinEngine.h"

#include <filesystem>

#include "auxiliary/FileReplace.h"
#include "auxiliary/SkinEngineImage.h"
#include "auxiliary/Skins.h"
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

}  // namespace

std::string SkinEnginePath(const std::string& runDirectory) {
    if (runDirectory.empty()) return {};
    const bool hasSeparator = runDirectory.back() == '/';
    return runDirectory + (hasSeparator ? "" : "/") + kEngineFileName;
}

std::string SkinFilePath(const std::string& tempFolder) {
    std::string folder = tempFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + kSkinFileName;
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

void ApplySkin(SkinEngineLibrary& engine, int n, const std::string& tempFolder) {
    const std::string path = SkinFilePath(tempFolder);
    // A failed write leaves the file that is there, and the engine is attached with that.
    if (n >= 1 && n <= kSkinCount) ReplaceFileContents(path, SkinData(n));
    engine.AttachEx(path, "");
}

void DeploySkinEngine() {
    const std::string runDirectory = platform::RunDirectory();
    DeploySkinEngine(runDirectory, platform::IsWritableFolder(runDirectory));
}

void ApplySkin(int n) {
    ApplySkin(ProcessEngine(), n, platform::TempFolder());
}

void DetachSkin() {
    ProcessEngine().Detach();
}

}  // namespace tarvolin
