#pragma once

#include <span>
#include <string>

#include "store/Sqlite.h"
#include "store/StoreRecords.h"
#include "store/StoreSchema.h"

namespace tarvolin::store {

struct OpenedStore {
    SqliteDb db;  // null when the opening failed
    StoreOpening opening;
    bool writable = false;
};

// Opens (making when missing) the store file at path, ready for use: its folder made private, the
// file checked, a damaged one moved aside and replaced, WAL with synchronous=FULL, the schema
// brought forward. A store of a newer schema comes back read-only.
OpenedStore OpenStoreFile(const std::string& path, std::span<const SchemaStep> schema, int busyTimeoutMs);

}  // namespace tarvolin::store
