#pragma once

#include <string>

namespace tarvolin::store {

// A consistent copy of the store file at storePath, made with SQLite's online backup from a
// read-only connection of its own, so it is safe while a harvest writes to the store: the copy holds
// every row committed when it began. Written under a temporary name beside target (mode 0600) and
// renamed into place. Never makes a store: a missing one is an error. False with the reason in *error.
bool BackupStore(const std::string& storePath, const std::string& target, std::string* error);

}  // namespace tarvolin::store
