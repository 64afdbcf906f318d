#pragma once

#include <span>
#include <string>

#include "store/Sqlite.h"
#include "store/StoreSchema.h"

namespace tarvolin::store {

// Brings the store to the last step's version: every step past the stored user_version, in
// order, in one transaction, so a store is either wholly at the new version or untouched. Another
// process doing the same at the same moment waits for the write lock, then finds nothing to do.
// False with the reason in *error.
bool MigrateSchema(sqlite3* db, std::span<const SchemaStep> steps, std::string* error);

}  // namespace tarvolin::store
