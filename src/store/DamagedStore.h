#pragma once

#include <ctime>
#include <string>

namespace tarvolin::store {

// The name a damaged store is moved to: "<path>.damaged-YYYYMMDD-HHMMSS", in local time.
std::string DamagedName(const std::string& path, std::time_t when);

// Moves a damaged store out of the way, with its -wal and -shm files beside it under the matching
// names (so the pair still opens together), never over an existing file. Nothing is deleted.
// Returns the name the store went to; empty with the reason in *error.
std::string MoveStoreAside(const std::string& path, std::string* error);

}  // namespace tarvolin::store
