#pragma once

#include <string>

#include "platform/FileDescriptor.h"

namespace tarvolin::platform {

// A file written under a name of its own beside its target and renamed into place when whole, so
// that the target is there complete or not at all. The file is reached through its folder's
// descriptor: one that is not kept goes, emptied first, also from a folder renamed meanwhile. The
// rename into place goes by the target's path, so the file lands where it was asked for or nowhere.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile&&) noexcept = default;
    PendingFile& operator=(PendingFile&& other) noexcept;
    ~PendingFile() { Discard(); }

    // A new, empty file beside path under a name no other file uses; false with errno set.
    bool Create(const std::string& path);
    int Descriptor() const { return fd_.get(); }
    // The name to give a writer that opens its file by name: the descriptor's own under /proc, so
    // that what happens to the folder meanwhile does not matter, or the file's path without /proc.
    std::string WriterName() const;
    // Syncs what was written and renames the file into place; false with the system's reason.
    bool Keep(std::string* reason);
    // The file goes now unless it was kept.
    void Discard();

private:
    FileDescriptor folder_;
    FileDescriptor fd_;
    std::string target_;
    std::string name_;  // in folder_
};

}  // namespace tarvolin::platform
