#include "store/OpenStoreFile.h"

#include <chrono>
#include <thread>

#include "store/DamagedStore.h"
#include "store/SchemaMigration.h"
#include "store/StoreFileCheck.h"
#include "store/StorePaths.h"

namespace tarvolin::store {

namespace {

enum class Health { Sound, Damaged, Unreadable };

OpenedStore Failure(std::string reason) {
    return {nullptr, {StoreOpening::Failed, std::move(reason), {}}, false};
}

// The full integrity_check, index entries matched against their rows included: on a store of
// 200,000 rows (48 MiB) it takes about 140 ms against quick_check's 110 (bench_store prints both),
// a price worth paying once at open. It finds what a crash or a bad disk leaves: pages that are
// not pages, broken trees, malformed records, a file that is no database at all.
Health CheckHealth(sqlite3* db, std::string* error) {
    int code = SQLITE_OK;
    const auto answer = SqliteQueryText(db, "PRAGMA integrity_check", &code);
    if (answer && *answer == "ok") return Health::Sound;
    const int primary = code & 0xff;
    if (answer || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        *error = answer ? *answer : sqlite3_errstr(code);
        return Health::Damaged;
    }
    *error = SqliteFailure(db, "checking the store");
    return Health::Unreadable;
}

// A file of ours carries our application id; a new one is empty. Anything else is another
// program's database, which is neither changed nor moved.
bool IsForeign(sqlite3* db, std::int64_t applicationId, std::int64_t version) {
    if (applicationId == kHarvestStoreApplicationId) return false;
    if (applicationId != 0 || version != 0) return true;
    return SqliteQueryInt(db, "SELECT count(*) FROM sqlite_master").value_or(1) != 0;
}

// WAL lets readers and one writer of several processes work side by side; FULL syncs the log at
// every commit, so a committed row survives a power cut. Switching a new file to WAL needs it to
// itself for a moment: when two programs open a new store at once, SQLite answers one of them
// "busy" at once rather than let both wait for the other, so that one tries again while its
// busy time-out lasts.
bool SetUp(sqlite3* db, int busyTimeoutMs, std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    int code = SQLITE_OK;
    while (!SqliteQueryText(db, "PRAGMA journal_mode = WAL", &code)) {
        if ((code & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            *error = sqlite3_errmsg(db);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return SqliteExec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", error);
}

// A sound file made ready: read-only when a newer program wrote it, else set up and migrated.
OpenedStore Settle(SqliteDb db, const std::string& path, std::span<const SchemaStep> schema,
                   int busyTimeoutMs, StoreOpening opening) {
    const auto applicationId = SqliteQueryInt(db.get(), "PRAGMA application_id");
    const auto version = SqliteQueryInt(db.get(), "PRAGMA user_version");
    if (!applicationId || !version) return Failure(SqliteFailure(db.get(), "reading the store's header"));
    if (IsForeign(db.get(), *applicationId, *version))
        return Failure(path + " is not a harvest store (another program's database); it was left as it is");

    std::string error;
    const int known = schema.empty() ? 0 : schema.back().version;
    if (*version > known) {
        db = SqliteOpen(path, SQLITE_OPEN_READONLY, busyTimeoutMs, &error);
        if (!db) return Failure(error);
        return {std::move(db),
                {StoreOpening::ReadOnlyNewer,
                 "the store has schema version " + std::to_string(*version) +
                     "; this program knows versions up to " + std::to_string(known),
                 opening.warning},
                false};
    }
    if (!SetUp(db.get(), busyTimeoutMs, &error)) return Failure("setting up the store: " + error);
    if (!MigrateSchema(db.get(), schema, &error)) return Failure(error);
    return {std::move(db), std::move(opening), true};
}

}  // namespace

OpenedStore OpenStoreFile(const std::string& path, std::span<const SchemaStep> schema, int busyTimeoutMs,
                          StoreUse use) {
    if (path.empty()) return Failure("no store file was named");
    std::string error;
    if (!MakePrivateFolders(FolderOf(path), &error)) return Failure(error);
    StoreOpening opening{StoreOpening::Ok, {}, {}};
    KeepFolderPrivate(FolderOf(path), use, &opening.warning);
    for (;;) {
        const CheckedStoreFile file = CheckStoreFile(path, kHarvestStoreApplicationId, &error);
        if (!file.ok) return Failure(error);
        SqliteDb db = SqliteOpen(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyTimeoutMs, &error);
        if (!db) return Failure(error);
        if (!file.StillAt(path))
            return Failure("the store file " + path + " was replaced while it was opened");
        if (sqlite3_db_readonly(db.get(), "main") == 1)
            return Failure("the store file " + path + " cannot be written");
        switch (use == StoreUse::Read ? Health::Sound : CheckHealth(db.get(), &error)) {
            case Health::Sound:
                return Settle(std::move(db), path, schema, busyTimeoutMs, std::move(opening));
            case Health::Unreadable:
                return Failure(error);
            case Health::Damaged:
                if (opening.kind == StoreOpening::MovedAside)
                    return Failure("the new store at " + path + " is damaged too: " + error);
                // Closing must not fold the damaged file's log into it or delete the log: both go aside.
                sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                db.reset();
                opening.detail = MoveStoreAside(path, &error);
                if (opening.detail.empty()) return Failure(error);
                opening.kind = StoreOpening::MovedAside;
                break;
        }
    }
}

}  // namespace tarvolin::store
