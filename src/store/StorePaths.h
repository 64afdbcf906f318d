#pragma once

#include <string>

#include "store/StoreRecords.h"

// Where the store and its companion files live. Paths are UTF-8.
namespace tarvolin::store {

// $TARVOLIN_STORE when set; else harvest.sqlite3 in the tarvolin folder of the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share when that is unset or not absolute).
std::string DefaultStorePath();

// The store's own folder: tarvolin in the user's data folder, whatever TARVOLIN_STORE says.
std::string DefaultStoreFolder();

// The folder part of a path, without the trailing '/'; "." for a bare name.
std::string FolderOf(const std::string& path);

// Makes every missing folder of the path with mode 0700 (the rows are other people's contact data);
// folders that exist are left as they are. False with the reason in *error.
bool MakePrivateFolders(const std::string& folder, std::string* error);

// The lock file that a running run's program holds: "<store>.locks/run-<id>-<start>.lock". The
// start time keeps it apart from a run with the same id in a store that was moved aside.
std::string RunLockPath(const std::string& storePath, RunId run, StoreTime started);

}  // namespace tarvolin::store
