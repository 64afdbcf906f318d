#pragma once

#include <sys/types.h>

#include <string>

#include "store/StoreRecords.h"

// What the store does before SQLite opens a file a user named: it touches only a regular file (or
// one a link leads to), never a device, a fifo or a socket, and changes modes only of its own files,
// through a descriptor, never by a path that could be swapped under it.
namespace tarvolin::store {

struct CheckedStoreFile {
    bool ok = false;
    bool made = false;  // the file did not exist and was made here, empty, mode 0600
    dev_t device = 0;
    ino_t inode = 0;
    // Whether path names the file that was checked (nobody swapped it meanwhile).
    bool StillAt(const std::string& path) const;
};

// Makes the file when it is missing; refuses anything but a regular file, with the reason in
// *error. A file that already is a store of ours (by its header), and its -wal and -shm, are made
// readable by their owner only. No descriptor stays open: SQLite's locks on the file would go with it.
CheckedStoreFile CheckStoreFile(const std::string& path, int applicationId, std::string* error);

// Keeps the store's own folder (the tarvolin folder in the user's data folder) private: made 0700
// on an open for writing when it is the user's own and wider (a shared folder with the sticky bit
// excepted); another owner's wide one is left alone, with a warning in *warning. Any other folder
// is left exactly as it is. Folders the store makes are made 0700 when they are made.
void KeepFolderPrivate(const std::string& folder, StoreUse use, std::string* warning);

}  // namespace tarvolin::store
