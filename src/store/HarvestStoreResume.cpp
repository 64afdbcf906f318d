// Taking up a run again that ended before its last page: a resumed harvest.
#include <unistd.h>

#include "store/HarvestStore.h"
#include "store/StorePaths.h"
#include "store/StoreState.h"

namespace tarvolin {

using store::StatementUse;

namespace {

// lastPosition is the highest stored row position of the run, 0 when it has none. started is kept
// because the run's lock path is built from it.
struct ResumableRun {
    StoreTime started{};
    std::string outcome;
    int lastPosition = 0;
};

// ?1 is bound once and used twice. coalesce turns a run without rows into 0, and an absent id
// gives no row at all.
constexpr const char* kReadRun =
    "SELECT started, outcome, coalesce((SELECT max(position) FROM run_rows WHERE run = ?1), 0) "
    "FROM runs WHERE id = ?1";
// The outcome guard lets only interrupted, stopped or failed runs change. The update clears the
// end time and reason, resets empty_pages and records this process's pid.
constexpr const char* kMarkRunning =
    "UPDATE runs SET outcome = 'running', ended = NULL, pid = ?2, empty_pages = 0, reason = '' "
    "WHERE id = ?1 AND outcome IN ('interrupted', 'stopped', 'failed')";

// One-off statements: a resume happens once per program at most, so none is kept.
std::optional<ResumableRun> ReadRun(store::StoreState& state, RunId run) {
    std::string error;
    store::SqliteStatement statement = store::SqlitePrepare(state.Db(), kReadRun, &error);
    // The comma operator records the failure first and then returns std::nullopt.
    if (!statement) return state.Fail(error), std::nullopt;
    StatementUse use(statement.get());
    use.Bind(1, run);
    const int code = use.Step();
    // SQLITE_DONE on the first step means no row matched, so the run does not exist.
    if (code == SQLITE_DONE) return state.Fail("there is no run " + std::to_string(run)), std::nullopt;
    if (code != SQLITE_ROW) return state.FailSql("reading run " + std::to_string(run)), std::nullopt;
    return ResumableRun{StoreTime(std::chrono::milliseconds(use.Int(0))), std::string(use.Text(1)),
                        static_cast<int>(use.Int(2))};
}

bool MarkRunning(store::StoreState& state, RunId run) {
    std::string error;
    store::SqliteStatement statement = store::SqlitePrepare(state.Db(), kMarkRunning, &error);
    if (!statement) return state.Fail(error);
    StatementUse use(statement.get());
    use.Bind(1, run);
    use.Bind(2, static_cast<std::int64_t>(::getpid()));
    if (use.Step() != SQLITE_DONE) return state.FailSql("resuming run " + std::to_string(run));
    // Zero changed rows means the outcome guard did not match. That result is reported through
    // Fail, and its value is returned.
    return sqlite3_changes(state.Db()) == 1 ||
           state.Fail("run " + std::to_string(run) + " cannot be resumed");
}

}  // namespace

// The result is the last stored position, so the harvest continues after it. For example, rows
// stored at positions 1 to 40 give 40.
std::optional<int> HarvestStore::ResumeRun(RunId run) {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return std::nullopt;
    // A run whose program has gone reads as interrupted first, and so may be taken up.
    state_->SweepAbandonedRuns();
    std::string error;
    // BEGIN IMMEDIATE takes the write lock at once, so no other writer can change the run between
    // the read and the update.
    if (!store::SqliteExec(state_->Db(), "BEGIN IMMEDIATE", &error)) return state_->Fail(error), std::nullopt;
    const std::optional<ResumableRun> found = ReadRun(*state_, run);
    std::optional<int> resumed;
    store::RunLock lock;
    // An outcome this program cannot parse counts as Running, so it is refused.
    if (found && !Resumable(RunOutcomeFromText(found->outcome).value_or(RunOutcome::Running))) {
        state_->Fail("run " + std::to_string(run) + " is " + found->outcome +
                     ", not interrupted, stopped or failed");
    } else if (found) {
        // As at the beginning: the lock is held before anyone can see the run running.
        lock = store::RunLock::Take(store::RunLockPath(state_->Path(), run, found->started), &error);
        if (!lock.Held()) {
            state_->Fail(error);
        } else if (MarkRunning(*state_, run) && store::SqliteExec(state_->Db(), "COMMIT", &error)) {
            resumed = found->lastPosition;
        } else if (!error.empty()) {
            state_->Fail(error);
        }
    }
    if (!resumed) {
        // A transaction is rolled back only while one is still open. The lock is not placed in
        // ownRuns, so this object does not keep it.
        if (!sqlite3_get_autocommit(state_->Db())) store::SqliteExec(state_->Db(), "ROLLBACK", &error);
        return std::nullopt;
    }
    // ownRuns holds the lock until EndRun erases it.
    state_->ownRuns.emplace(run, std::move(lock));
    return resumed;
}

}  // namespace tarvolin
