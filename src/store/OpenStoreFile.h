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

// Opens (making when missing) the store file at path, ready for use: missing folders made private,
// the store's own folder kept private, the file checked, a damaged one moved aside and replaced,
// WAL with synchronous=FULL, the schema brought forward. A store of a newer schema comes back
// read-only. A store opened only to be read skips the whole-file check (it costs a second on a
// store of a year's rows, and a reader that meets a damaged page fails with SQLite's reason
// instead; the next harvest checks it) and changes no folder's mode.
OpenedStore OpenStoreFile(const std::string& path, std::span<const SchemaStep> schema, int busyTimeoutMs,
                          StoreUse use = StoreUse::Write);

}  // namespace tarvolin::store
