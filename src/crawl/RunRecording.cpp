/*
 * Records each run's rows, page results and end in the process-wide HarvestStore, while keeping
 * the same counts in memory. The store pointer sits in a never-freed static under its own mutex,
 * and each recording keeps its own reference from Begin or Resume. Store failures never stop the
 * caller: Written and WarnOnce open at most one box per recording on its own thread, and count it
 * so WaitForRunWarnings can wait for it.
 */
#include "crawl/RunRecording.h"

#include <algorithm>
#include <condition_variable>
#include <optional>

#include "crawl/RunEvents.h"
#include "crawl/StoreTexts.h"
#include "platform/ThreadControl.h"
#include "shell/BuildConstants.h"

namespace tarvolin {

namespace {

struct InUse {
    std::mutex mutex;
    std::shared_ptr<HarvestStore> store;
};

InUse& TheStore() {
    static auto* inUse = new InUse();  // threads still running at exit may ask
    return *inUse;
}

}  // namespace

void SetHarvestStore(std::shared_ptr<HarvestStore> store) {
    std::lock_guard lock(TheStore().mutex);
    TheStore().store = std::move(store);
}

std::shared_ptr<HarvestStore> HarvestStoreInUse() {
    std::lock_guard lock(TheStore().mutex);
    return TheStore().store;
}

void CloseHarvestStore() {
    std::shared_ptr<HarvestStore> store;
    {
        std::lock_guard lock(TheStore().mutex);
        // Moved out under the lock but closed after releasing it, so a slow Close never blocks
        // callers of HarvestStoreInUse.
        store = std::move(TheStore().store);
    }
    if (store) store->Close();
}

std::shared_ptr<RunRecording> RunRecording::Begin(const Text& keyword) {
    std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    // With no store the recording has a null store and id 0, so Save, End and the page methods
    // count in memory only and write nothing.
    if (!store) return std::shared_ptr<RunRecording>(new RunRecording(nullptr, 0, {}));
    const RunId id = store->BeginRun(keyword, TextToUtf8(SiteAddress()));
    // BeginRun returning 0 means the run could not be begun; its error is kept so the first Save
    // can tell the user why rows are not stored.
    std::string error = id == 0 ? store->LastError() : std::string();
    return std::shared_ptr<RunRecording>(new RunRecording(std::move(store), id, std::move(error)));
}

std::shared_ptr<RunRecording> RunRecording::Resume(RunId run) {
    std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (!store) return nullptr;
    // Read before the run is taken up: without its earlier failed pages its count of them would
    // be wrong, and their records would stay behind as though still failed, so such a run is not
    // taken up at all (the store's LastError says why).
    const std::optional<std::vector<FailedPage>> failed = store->Failures(run);
    if (!failed) return nullptr;
    const std::optional<int> lastPosition = store->ResumeRun(run);
    if (!lastPosition) return nullptr;
    // Position starts at the stored run's last row, so with lastPosition 12 the next saved row
    // gets position 13.
    auto recording = std::shared_ptr<RunRecording>(new RunRecording(store, run, {}, *lastPosition));
    for (const FailedPage& page : *failed)
        recording->failed_.insert(Key(page.kind, page.Url()));
    return recording;
}

RunRecording::RunRecording(std::shared_ptr<HarvestStore> store, RunId id, std::string beginError,
                           int position)
    : store_(std::move(store)), id_(id), beginError_(std::move(beginError)), position_(position) {}

// Result gets the prefix "r " and any other kind gets "c ", so the same address failed as both
// kinds stays two entries.
std::string RunRecording::Key(PageKind kind, const Text& url) {
    return (kind == PageKind::Result ? "r " : "c ") + TextToUtf8(url);
}

bool RunRecording::Save(Controls& controls, const Text& detailUrl, const ResultRow& row) {
    {
        std::lock_guard lock(mutex_);
        // Counted before any store check, so the tally includes rows that were only listed.
        ++tally_.rows;
    }
    if (!store_) return false;
    if (id_ == 0) {
        WarnOnce(controls, RowsNotSavedText(beginError_));
        return false;
    }
    StoredFields fields;
    for (int i = 0; i < ResultRow::kFields; ++i)
        fields[i] = row.fields[i];
    // Atomic pre-increment gives each concurrent Save its own position, one past the last handed
    // out.
    const bool stored = store_->AppendRow(id_, ++position_, detailUrl, fields);
    Written(controls, stored);
    return stored;
}

void RunRecording::End(Controls& controls, RunOutcome outcome, const std::string& reason) {
    // The exchange makes only the first End record anything; later calls return at once.
    if (ended_.exchange(true)) return;
    std::string why = reason;
    {
        std::lock_guard lock(mutex_);
        // A FailWith reason overrides both the outcome and the reason passed in.
        if (!failReason_.empty()) {
            outcome = RunOutcome::Failed;
            why = failReason_;
        }
        endReason_ = why;
    }
    if (store_ && id_ != 0) {
        if (!store_->EndRun(id_, outcome, why)) WarnOnce(controls, RunEndNotSavedText(store_->LastError()));
        // Listeners hear only of ends that have a real store record, whether or not EndRun
        // succeeded.
        TellRunChanged();
    }
}

std::string RunRecording::Reason() const {
    std::lock_guard lock(mutex_);
    return endReason_;
}

void RunRecording::PageAnswered(Controls& controls, PageKind kind, const Text& url, const FetchReport& report,
                                bool counted) {
    bool wasFailed = false;
    {
        std::lock_guard lock(mutex_);
        if (counted) ++(kind == PageKind::Result ? tally_.resultPages : tally_.companyPages);
        // Attempts include the first try, so 3 attempts add 2 retries, and 0 or 1 add none.
        tally_.retries += std::max(0, report.attempts - 1);
        wasFailed = failed_.erase(Key(kind, url)) != 0;
    }
    // The store's failure record is cleared only when the page was in failed_, meaning it failed
    // earlier in this pass or in a resumed one.
    if (wasFailed && store_ && id_ != 0) Written(controls, store_->ClearFailure(id_, kind, url));
}

void RunRecording::PageFailed(Controls& controls, PageKind kind, int position, const Text& url,
                              const FetchReport& report, const std::string& failure) {
    {
        std::lock_guard lock(mutex_);
        tally_.retries += std::max(0, report.attempts - 1);
        failed_.insert(Key(kind, url));
    }
    if (store_ && id_ != 0)
        Written(controls,
                store_->RecordFailure(id_, kind, position, url, failure, std::max(1, report.attempts)));
}

void RunRecording::EmptyPage(Controls& controls) {
    {
        std::lock_guard lock(mutex_);
        ++tally_.emptyPages;
    }
    if (store_ && id_ != 0) Written(controls, store_->CountEmptyPage(id_));
}

void RunRecording::FailWith(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (failReason_.empty()) failReason_ = reason;
}

RunTally RunRecording::Tally() const {
    std::lock_guard lock(mutex_);
    RunTally tally = tally_;
    // failedPages is derived from the set, so a page that failed and then answered no longer
    // counts.
    tally.failedPages = static_cast<int>(failed_.size());
    return tally;
}

void RunRecording::Written(Controls& controls, bool written) {
    if (!written) WarnOnce(controls, RowsNotSavedText(store_->LastError()));
}

namespace {

// The warning boxes still open: a front end whose boxes answer at once waits for them before its
// controls go.
struct OpenWarnings {
    std::mutex mutex;
    std::condition_variable closed;
    int open = 0;
};

OpenWarnings& Warnings() {
    static OpenWarnings* warnings = new OpenWarnings();  // boxes may still close at exit
    return *warnings;
}

}  // namespace

bool WaitForRunWarnings(std::chrono::milliseconds timeout) {
    OpenWarnings& warnings = Warnings();
    std::unique_lock lock(warnings.mutex);
    return warnings.closed.wait_for(lock, timeout, [&] { return warnings.open == 0; });
}

void RunRecording::WarnOnce(Controls& controls, const Text& text) {
    if (warned_.exchange(true)) return;
    // A box of its own, so the harvest goes on while it waits; a stop closes it.
    MessageBoxSpec box;
    box.text = text;
    box.icon = BoxIcon::Exclamation;
    {
        std::lock_guard lock(Warnings().mutex);
        // Counted before the thread starts, so a waiter cannot see zero while this box is about to
        // open.
        ++Warnings().open;
    }
    // The lambda captures controls by reference, so it must outlive the box; the box spec is
    // captured by copy.
    platform::ControlledThread::Start([&controls, box] {
        controls.ShowMessage(box);
        OpenWarnings& warnings = Warnings();
        {
            std::lock_guard lock(warnings.mutex);
            --warnings.open;
        }
        warnings.closed.notify_all();
    });
}

}  // namespace tarvolin
