#pragma once

#include <sys/types.h>

#include <string>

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

// The store's own folder: made 0700 when it is the user's own and wider (a shared folder with the
// sticky bit, the root, the home folder and the working folder excepted); another owner's wide
// folder is left alone, with a warning in *warning.
void KeepFolderPrivate(const std::string& folder, std::string* warning);

}  // namespace tarvolin::store
