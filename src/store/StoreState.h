#pragma once

// Internal to the store: what a HarvestStore holds, and the steps its calls share.

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "store/OpenStoreFile.h"
#include "store/RunLock.h"
#include "store/Sqlite.h"
#include "store/StoreRecords.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"

namespace tarvolin::store {

StoreTime StoreNow();

class StoreState {
public:
    explicit StoreState(std::span<const SchemaStep> schema) : schema_(schema) {}
    ~StoreState() { Close(); }

    std::span<const SchemaStep> Schema() const { return schema_; }
    int busyTimeoutMs = 5000;
    // Every member below is guarded by it.
    std::mutex mutex;

    void Adopt(OpenedStore opened, const std::string& path);
    void Close();

    // Sets LastError; always false, so that a failing call can end with `return Fail(...)`.
    bool Fail(std::string message);
    bool FailSql(std::string_view doing);
    const std::string& LastError() const { return lastError_; }

    // Whether reads (writes) can go ahead; when not, LastError says why.
    bool CanRead();
    bool CanWrite();

    sqlite3* Db() const { return db_.get(); }
    const std::string& Path() const { return path_; }
    // The kept statement, prepared on its first use; null (with LastError set) when it cannot be.
    sqlite3_stmt* Statement(Sql which);

    // The liveness locks of the runs this object began and has not ended.
    std::map<RunId, RunLock> ownRuns;

    // Marks runs that are recorded as running but whose program is gone as interrupted, and
    // returns them (a read-only store cannot record it, but its readers are told all the same).
    std::set<RunId> SweepAbandonedRuns();

private:
    std::span<const SchemaStep> schema_;
    std::string path_;
    SqliteDb db_;
    // After the connection, so that they are finalized before it closes.
    std::array<SqliteStatement, static_cast<int>(Sql::Count)> statements_;
    bool writable_ = false;
    std::string closedReason_ = "the store is not open";
    std::string lastError_;
};

}  // namespace tarvolin::store
