// The runs of a HarvestStore: beginning and ending them, listing them, forgetting them.
#include <unistd.h>

#include <optional>

#include "store/HarvestStore.h"
#include "store/StorePaths.h"
#include "store/StoreState.h"

namespace tarvolin {

using store::Sql;
using store::StatementUse;

namespace {

std::string RunName(RunId run) {
    return "run " + std::to_string(run);
}

StoreTime TimeOf(std::int64_t milliseconds) {
    return StoreTime(std::chrono::milliseconds(milliseconds));
}

RunRecord ReadRun(const StatementUse& use) {
    RunRecord run;
    run.id = use.Int(store::kRunId);
    run.keyword = Utf8Text(use.Text(store::kRunKeyword));
    run.site = use.Text(store::kRunSite);
    run.started = TimeOf(use.Int(store::kRunStarted));
    if (!use.IsNull(store::kRunEnded)) run.ended = TimeOf(use.Int(store::kRunEnded));
    // An outcome only a newer program knows is at least not running and not ours to offer.
    run.outcome = RunOutcomeFromText(use.Text(store::kRunOutcome)).value_or(RunOutcome::Stopped);
    run.pid = use.Int(store::kRunPid);
    run.offered = use.Int(store::kRunOffered) != 0;
    run.rowCount = use.Int(store::kRunRows);
    run.emptyPages = use.Int(store::kRunEmptyPages);
    run.reason = use.Text(store::kRunReason);
    run.failedPages = use.Int(store::kRunFailedPages);
    return run;
}

// Runs one statement about a single run: how many runs it changed; nothing (with LastError) when it failed.
std::optional<int> ChangeRun(store::StoreState& state, Sql which, RunId run, std::string_view doing) {
    sqlite3_stmt* statement = state.Statement(which);
    if (!statement) return {};
    StatementUse use(statement);
    use.Bind(1, run);
    if (use.Step() != SQLITE_DONE) {
        state.FailSql(doing);
        return {};
    }
    return sqlite3_changes(state.Db());
}

// Steps a statement without parameters; false with LastError (unless doing is empty) on failure.
bool StepOnce(store::StoreState& state, Sql which, std::string_view doing) {
    sqlite3_stmt* statement = state.Statement(which);
    if (!statement) return false;
    if (StatementUse(statement).Step() == SQLITE_DONE) return true;
    if (!doing.empty()) state.FailSql(doing);
    return false;
}

// Within a write transaction: records a new running run and takes its lock. The run's id; 0 with
// LastError when either fails.
RunId InsertHeldRun(store::StoreState& state, const std::string& keyword, const std::string& site,
                    store::RunLock& lock) {
    sqlite3_stmt* insert = state.Statement(Sql::InsertRun);
    if (!insert) return 0;
    const StoreTime started = store::StoreNow();
    StatementUse use(insert);
    use.Bind(1, keyword);
    use.Bind(2, site);
    use.Bind(3, started.time_since_epoch().count());
    use.Bind(4, static_cast<std::int64_t>(::getpid()));
    if (use.Step() != SQLITE_DONE) {
        state.FailSql("recording a run");
        return 0;
    }
    const RunId run = sqlite3_last_insert_rowid(state.Db());
    std::string error;
    lock = store::RunLock::Take(store::RunLockPath(state.Path(), run, started), &error);
    if (lock.Held()) return run;
    state.Fail(error);
    return 0;
}

}  // namespace

RunId HarvestStore::BeginRun(const Text& keyword, const std::string& siteAddress) {
    if (!state_) return 0;
    const std::string keywordUtf8 = TextToUtf8(keyword);
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return 0;
    if (!StepOnce(*state_, Sql::Begin, "beginning a run")) return 0;
    // The lock is taken before the run is committed: no one may ever see the run running while
    // nobody holds its lock, or they would take it for abandoned.
    store::RunLock lock;
    const RunId run = InsertHeldRun(*state_, keywordUtf8, siteAddress, lock);
    if (run && StepOnce(*state_, Sql::Commit, "recording a run")) {
        state_->ownRuns.emplace(run, std::move(lock));
        return run;
    }
    if (!sqlite3_get_autocommit(state_->Db())) StepOnce(*state_, Sql::Rollback, {});
    return 0;  // the lock, if taken, goes with its file
}

bool HarvestStore::EndRun(RunId run, RunOutcome outcome, const std::string& reason) {
    if (!state_) return false;
    std::lock_guard guard(state_->mutex);
    if (outcome == RunOutcome::Running) return state_->Fail("a run cannot end as running");
    if (!state_->CanWrite()) return false;
    const auto own = state_->ownRuns.find(run);
    if (own == state_->ownRuns.end()) return state_->Fail(RunName(run) + " is not running in this program");
    sqlite3_stmt* statement = state_->Statement(Sql::EndRun);
    int code = SQLITE_ERROR;
    if (statement) {
        StatementUse use(statement);
        use.Bind(1, run);
        use.Bind(2, store::StoreNow().time_since_epoch().count());
        use.Bind(3, RunOutcomeText(outcome));
        use.Bind(4, reason);
        code = use.Step();
    }
    // The lock goes either way: a run whose end could not be recorded then reads as interrupted,
    // which is what it is as far as the store knows.
    state_->ownRuns.erase(own);
    if (code != SQLITE_DONE) return statement ? state_->FailSql("ending " + RunName(run)) : false;
    // The window keeps the store open after a run: folding the log into the file now, as far as
    // readers allow, lets the file alone hold the ended run.
    sqlite3_wal_checkpoint_v2(state_->Db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return true;
}

std::optional<std::vector<RunRecord>> HarvestStore::ReadRuns() {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanRead()) return std::nullopt;
    const std::set<RunId> gone = state_->SweepAbandonedRuns();
    sqlite3_stmt* statement = state_->Statement(Sql::ListRuns);
    if (!statement) return std::nullopt;
    std::vector<RunRecord> runs;
    StatementUse use(statement);
    int code = SQLITE_ROW;
    while ((code = use.Step()) == SQLITE_ROW) {
        runs.push_back(ReadRun(use));
        if (runs.back().outcome == RunOutcome::Running && gone.count(runs.back().id))
            runs.back().outcome = RunOutcome::Interrupted;
    }
    if (code != SQLITE_DONE) {
        state_->FailSql("listing the runs");
        return std::nullopt;
    }
    return runs;
}

std::vector<RunRecord> HarvestStore::Runs() {
    return ReadRuns().value_or(std::vector<RunRecord>());
}

std::optional<std::vector<RunRecord>> HarvestStore::RunsToOffer() {
    std::optional<std::vector<RunRecord>> runs = ReadRuns();
    if (!runs) return std::nullopt;
    std::vector<RunRecord> offer;
    for (RunRecord& run : *runs)
        if (run.outcome == RunOutcome::Interrupted && !run.offered && run.rowCount > 0)
            offer.push_back(std::move(run));
    return offer;
}

bool HarvestStore::MarkOffered(RunId run) {
    if (!state_) return false;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    const auto changed = ChangeRun(*state_, Sql::MarkOffered, run, "marking " + RunName(run) + " offered");
    if (!changed) return false;
    return *changed == 1 ? true : state_->Fail("there is no " + RunName(run));
}

bool HarvestStore::Forget(RunId run) {
    if (!state_) return false;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    state_->SweepAbandonedRuns();  // a run whose program is gone may go
    const auto changed = ChangeRun(*state_, Sql::ForgetRun, run, "forgetting " + RunName(run));
    if (!changed) return false;
    if (*changed == 1) return true;
    // Nothing was deleted: either the run is running or there is no such run.
    sqlite3_stmt* exists = state_->Statement(Sql::RunExists);
    if (!exists) return false;
    StatementUse use(exists);
    use.Bind(1, run);
    return state_->Fail(use.Step() == SQLITE_ROW ? RunName(run) + " is still running"
                                                 : "there is no " + RunName(run));
}

bool HarvestStore::ForgetAll() {
    if (!state_) return false;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    state_->SweepAbandonedRuns();
    sqlite3_stmt* statement = state_->Statement(Sql::ForgetEnded);
    if (!statement) return false;
    StatementUse use(statement);
    return use.Step() == SQLITE_DONE ? true : state_->FailSql("forgetting the runs");
}

}  // namespace tarvolin
