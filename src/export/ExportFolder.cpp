/*
 * Keeps the export folder a front end chose, under a mutex. While none is chosen, ExportFolder
 * falls back to the platform's folder.
 */
#include "export/ExportFolder.h"

#include <mutex>

#include "platform/Folders.h"

namespace tarvolin {

namespace {

struct Chosen {
    std::mutex mutex;
    std::string folder;
};

Chosen& TheChosen() {
    static auto* chosen = new Chosen();  // the search thread may still export at exit
    return *chosen;
}

}  // namespace

std::string ExportFolder() {
    std::lock_guard lock(TheChosen().mutex);
    return TheChosen().folder.empty() ? platform::ExportFolder() : TheChosen().folder;
}

void SetExportFolder(std::string folder) {
    // Trailing slashes are trimmed, but a lone "/" is kept, so the root stays a folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard lock(TheChosen().mutex);
    TheChosen().folder = std::move(folder);
}

}  // namespace tarvolin
