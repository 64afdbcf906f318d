/*
 * StoreState holds one open store: its SQLite connection, the statements prepared from it, whether
 * writes are allowed, and why they are refused. Adopt takes over a freshly opened store after
 * Close has finalized every kept statement and dropped the previous connection. CanRead and
 * CanWrite gate each call, and Fail records the reason that LastError reports. Statement prepares
 * each SQL text once and keeps it until Close. SweepAbandonedRuns reads the runs still marked
 * running and probes each one's lock file. It marks those with no live program as interrupted.
 */
#include "store/StoreState.h"

#include <unistd.h>

#include <utility>
#include <vector>

#include "store/StorePaths.h"

namespace tarvolin::store {

// Truncated to whole milliseconds, the resolution every stored time has.
StoreTime StoreNow() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// For Ok and MovedAside, closedReason_ keeps Close's text, which only matters once the connection
// is gone again.
void StoreState::Adopt(OpenedStore opened, const std::string& path) {
    Close();
    path_ = path;
    db_ = std::move(opened.db);
    writable_ = opened.writable;
    if (opened.opening.kind == StoreOpening::ReadOnlyNewer)
        closedReason_ = "the store was written by a newer version of the program and is open read-only: " +
                        opened.opening.detail;
    else if (opened.opening.kind == StoreOpening::Failed)
        closedReason_ = "the store could not be opened: " + opened.opening.detail;
    // Set now so that a caller can read LastError right after opening, before any call fails.
    if (!db_ || !writable_) lastError_ = closedReason_;
}

void StoreState::Close() {
    // Statements go before the connection, because a connection cannot close cleanly while they
    // remain unfinalized.
    for (SqliteStatement& statement : statements_)
        statement.reset();
    db_.reset();
    ownRuns.clear();
    writable_ = false;
    closedReason_ = "the store is not open";
}

bool StoreState::Fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

bool StoreState::FailSql(std::string_view doing) {
    return Fail(SqliteFailure(db_.get(), doing));
}

bool StoreState::CanRead() {
    return db_ ? true : Fail(closedReason_);
}

bool StoreState::CanWrite() {
    return db_ && writable_ ? true : Fail(closedReason_);
}

// Without a connection this returns null and leaves LastError as it was, so callers pass CanRead
// or CanWrite first. A failed prepare leaves the slot empty, and the next call tries again.
sqlite3_stmt* StoreState::Statement(Sql which) {
    SqliteStatement& kept = statements_[static_cast<int>(which)];
    if (!kept && db_) {
        std::string error;
        kept = SqlitePrepare(db_.get(), SqlText(which), &error);
        if (!kept) Fail(error);
    }
    return kept.get();
}

std::set<RunId> StoreState::SweepAbandonedRuns() {
    // Every running run is read and the statement released before any update, so no update runs
    // while the select is still being stepped.
    std::vector<std::pair<RunId, StoreTime>> running;
    if (sqlite3_stmt* statement = Statement(Sql::RunningRuns)) {
        StatementUse use(statement);
        while (use.Step() == SQLITE_ROW)
            running.emplace_back(use.Int(0), StoreTime(std::chrono::milliseconds(use.Int(1))));
    }
    std::set<RunId> gone;
    for (const auto& [run, started] : running) {
        // A run this object began is alive by definition, whatever its lock file says.
        if (ownRuns.count(run)) continue;
        const std::string lockPath = RunLockPath(path_, run, started);
        const LockState lock = ProbeRunLock(lockPath);
        // Only a lock found Free or Missing counts as abandoned. Any other probe result leaves the
        // run as running.
        if (lock != LockState::Free && lock != LockState::Missing) continue;
        gone.insert(run);
        // On a read-only store the run is still reported as gone, but nothing is recorded.
        sqlite3_stmt* statement = writable_ ? Statement(Sql::MarkInterrupted) : nullptr;
        if (!statement) continue;
        StatementUse use(statement);
        use.Bind(1, run);
        // The file is removed only after the update completed and the probe found it Free; a
        // Missing file has nothing to remove.
        if (use.Step() == SQLITE_DONE && lock == LockState::Free) ::unlink(lockPath.c_str());
    }
    return gone;
}

}  // namespace tarvolin::store
