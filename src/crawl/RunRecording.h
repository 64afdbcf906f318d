#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "crawl/ResultRow.h"
#include "crawl/RunTally.h"
#include "shell/Controls.h"
#include "store/HarvestStore.h"
#include "web/FetchPage.h"

namespace tarvolin {

// The store every run writes its rows to, set by the front end at start-up. Without one, rows are
// only listed.
void SetHarvestStore(std::shared_ptr<HarvestStore> store);
std::shared_ptr<HarvestStore> HarvestStoreInUse();
// Closes the store in use and sets none, when the program ends: threads still running then find
// no store, and the store file alone holds every row.
void CloseHarvestStore();

// Waits until every box a run opened to tell of a store failure has been answered, for a front
// end whose boxes answer at once, before its controls go; false when one is still open after the
// timeout.
bool WaitForRunWarnings(std::chrono::milliseconds timeout);

// One run's record in the harvest store. A store that fails never holds up the harvest: the rows
// still reach the list, and the user is told once per run that they are not being saved.
class RunRecording {
public:
    // Begins the run's record in the store in use (none: nothing is recorded).
    static std::shared_ptr<RunRecording> Begin(const Text& keyword);
    // Takes up a stored run again in the store in use; its new rows follow its stored ones. Null
    // when there is no store or the run cannot be resumed, also when its failed pages cannot be
    // read (the store's LastError says why).
    static std::shared_ptr<RunRecording> Resume(RunId run);

    // Stores the row, committed to disk before it returns. False when it could not be stored;
    // the first such failure of the run is told to the user on a box of its own, so the caller
    // goes on at once.
    bool Save(Controls& controls, const Text& detailUrl, const ResultRow& row);
    // Records the run's outcome once, with why it ended so; later calls change nothing. A run
    // that was told it failed (FailWith) ends failed with that reason, however it stopped. When
    // the store cannot take it, the user is told (once per run, as below) that the run will read
    // as interrupted.
    void End(Controls& controls, RunOutcome outcome, const std::string& reason = {});

    // The three below keep what they count in the store too; a store write that fails is told
    // once per run, as a row that cannot be stored is.
    // A result or company page that answered: counted (unless it is one of the run's first
    // requests, which read the counts), with its retries; a page that had failed in an earlier
    // pass of the run is no longer failed.
    void PageAnswered(Controls& controls, PageKind kind, const Text& url, const FetchReport& report,
                      bool counted = true);
    // A page that still failed after its retries: counted and kept in the store to be taken up
    // again (position: the result page's number, or the company link's place in the run).
    void PageFailed(Controls& controls, PageKind kind, int position, const Text& url,
                    const FetchReport& report, const std::string& failure);
    // A company page that answered without company data.
    void EmptyPage(Controls& controls);
    // The run is to end failed for this reason (UTF-8), whatever stops it; the first reason stays.
    void FailWith(const std::string& reason);

    // The counts so far; failedPages is how many pages of the run are failed now, earlier
    // passes' included.
    RunTally Tally() const;

    RunId Id() const { return id_; }
    // Why the run ended as it did, once End has been called (UTF-8; empty when there is nothing to say).
    std::string Reason() const;

private:
    RunRecording(std::shared_ptr<HarvestStore> store, RunId id, std::string beginError, int position = 0);
    // Tells the first store failure of the run on a box of its own; later ones are not told.
    void WarnOnce(Controls& controls, const Text& text);
    // A store write's result: told when it failed.
    void Written(Controls& controls, bool written);
    static std::string Key(PageKind kind, const Text& url);

    const std::shared_ptr<HarvestStore> store_;
    const RunId id_;
    const std::string beginError_;
    std::atomic<int> position_{0};
    std::atomic<bool> warned_{false};
    std::atomic<bool> ended_{false};

    mutable std::mutex mutex_;  // guards the members below
    RunTally tally_;
    // The pages failed now, by kind and address: earlier passes' (read at the start) and this one's.
    std::set<std::string> failed_;
    std::string failReason_;
    std::string endReason_;
};

}  // namespace tarvolin
