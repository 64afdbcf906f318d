#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/RunOutcome.h"
#include "store/StoreRecords.h"
#include "store/StoreSchema.h"
#include "text/Text.h"

namespace tarvolin {

namespace store {
class StoreState;
}

// The durable harvest: every run and every row it listed, in one SQLite file per user, shared by
// every copy of the program (and the headless one) that runs at the same time. Texts arrive as
// Text and are kept as UTF-8.
//
// Failures are results: a write answers false (0 for BeginRun), a read answers nothing, and
// LastError says why. A store that could not be opened answers every call that way. One
// connection, used by one thread at a time behind a mutex; every call is short (row streams hold
// it a page at a time), so any thread of the process may call.
class HarvestStore {
public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // The schema is the store's own unless a test brings other steps; it must outlive the store.
    explicit HarvestStore(std::span<const SchemaStep> schema = HarvestSchema());
    ~HarvestStore();
    HarvestStore(HarvestStore&& other) noexcept;
    HarvestStore& operator=(HarvestStore&& other) noexcept;

    // $TARVOLIN_STORE when set, else $XDG_DATA_HOME/tarvolin/harvest.sqlite3, else
    // ~/.local/share/tarvolin/harvest.sqlite3.
    static std::string DefaultPath();

    // How long a write waits for another process's write before it fails; takes effect at once.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // Opens the store file, making it and its folder when missing (folder 0700, file 0600). Runs
    // whose program has gone are marked interrupted. Closes whatever this object had open first,
    // which leaves its unfinished runs to read as interrupted. Opened only to be read, the store
    // skips the check of every page that a harvest's opening makes.
    StoreOpening Open(const std::string& path, StoreUse use = StoreUse::Write);

    // Records a run as running and holds its liveness lock until EndRun or this process's end.
    // The run's id; 0 on failure.
    RunId BeginRun(const Text& keyword, const std::string& siteAddress);
    // Records the end time, outcome (not Running) and why it ended so (UTF-8; empty when there is
    // nothing to say) of a run begun by this object and lets its lock go. False for a run that is
    // not running here.
    bool EndRun(RunId run, RunOutcome outcome, const std::string& reason = {});

    // Takes up an interrupted, stopped or failed run again: it reads as running under this
    // object's liveness lock until EndRun, as if just begun. Its count of pages without company
    // data starts afresh (the new pass fetches every company it has not stored); its failed pages
    // stay until fetched. The highest row position the run has stored (0 when none), so new rows
    // go on after it; nothing when the run cannot be resumed.
    std::optional<int> ResumeRun(RunId run);

    // A page of a run that failed after its retries; recording the same page again replaces its
    // record. ClearFailure forgets the record once the page has been fetched.
    bool RecordFailure(RunId run, PageKind kind, int position, const Text& url, const std::string& reason,
                       int attempts);
    bool ClearFailure(RunId run, PageKind kind, const Text& url);
    // A company page of the run answered without company data.
    bool CountEmptyPage(RunId run);
    // The run's failed pages, result pages first, each kind in position order; nothing when they
    // could not be read (which is not the same as none).
    std::optional<std::vector<FailedPage>> Failures(RunId run);

    // Stores one row of a run, committed to disk before it returns.
    bool AppendRow(RunId run, int position, const Text& detailUrl, const StoredFields& fields);

    // Every run, oldest first, after marking those whose program is gone as interrupted; nothing
    // when they cannot be read.
    std::optional<std::vector<RunRecord>> ReadRuns();
    // The same, with no run also when they cannot be read: for a caller that tells no failure.
    std::vector<RunRecord> Runs();
    // Interrupted runs with rows that were never offered back to the user; nothing when the runs
    // cannot be read.
    std::optional<std::vector<RunRecord>> RunsToOffer();
    bool MarkOffered(RunId run);

    // Streams stored rows to the visitor until it answers false: one run's in list order, a
    // keyword's runs or every run oldest first. Memory stays flat for any number of rows; the row
    // passed is valid during the call only. False on a store failure (not when the visitor stops).
    using RowVisitor = std::function<bool(const StoredRow&)>;
    bool ForEachRow(RunId run, const RowVisitor& visit);
    bool ForEachRowOfKeyword(const Text& keyword, const RowVisitor& visit);
    bool ForEachStoredRow(const RowVisitor& visit);
    // One row per company across the runs (a keyword's, or every run), oldest run first: a row
    // whose detail page, or whose company name with its telephone, an earlier row had is left out.
    // Memory stays flat here too.
    bool ForEachUniqueRow(const std::optional<Text>& keyword, const RowVisitor& visit);
    // The same within one run.
    bool ForEachUniqueRowOfRun(RunId run, const RowVisitor& visit);

    // The detail page addresses a run has stored; nothing when they cannot be read.
    std::optional<StoredUrls> DetailUrls(RunId run);

    // Deletes a run with its rows; a run still running is kept (false for it).
    bool Forget(RunId run);
    // Deletes every run that is not running, with its rows.
    bool ForgetAll();

    // The file the store was opened from; empty before Open.
    std::string Location() const;

    // Closes the connection, so that SQLite folds its write-ahead log into the store file and the
    // file alone holds every row. Every later call fails as on a store that is not open.
    void Close();

    // Why the last failed call failed.
    std::string LastError() const;

private:
    bool ForEachRowOfRuns(const std::vector<RunId>& runs, const RowVisitor& visit);
    bool ForEachUniqueRowOf(const std::string* keywordUtf8, RunId run, const RowVisitor& visit);
    std::span<const SchemaStep> schema_;
    std::unique_ptr<store::StoreState> state_;
};

}  // namespace tarvolin
