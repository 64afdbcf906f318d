#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "crawl/ResultRow.h"
#include "shell/Controls.h"
#include "store/HarvestStore.h"

namespace tarvolin {

// The store every run writes its rows to, set by the front end at start-up. Without one, rows are
// only listed.
void SetHarvestStore(std::shared_ptr<HarvestStore> store);
std::shared_ptr<HarvestStore> HarvestStoreInUse();
// Closes the store in use and sets none, when the program ends: threads still running then find
// no store, and the store file alone holds every row.
void CloseHarvestStore();

// One run's record in the harvest store. A store that fails never holds up the harvest: the rows
// still reach the list, and the user is told once per run that they are not being saved.
class RunRecording {
public:
    // Begins the run's record in the store in use (none: nothing is recorded).
    static std::shared_ptr<RunRecording> Begin(const Text& keyword);
    // Takes up a stored run again in the store in use; its new rows follow its stored ones. Null
    // when there is no store or the run cannot be resumed (the store's LastError says why).
    static std::shared_ptr<RunRecording> Resume(RunId run);

    // Stores the row, committed to disk before it returns. False when it could not be stored;
    // the first such failure of the run is told to the user on a box of its own, so the caller
    // goes on at once.
    bool Save(Controls& controls, const Text& detailUrl, const ResultRow& row);
    // Records the run's outcome once; later calls change nothing.
    void End(RunOutcome outcome);

    RunId Id() const { return id_; }

private:
    RunRecording(std::shared_ptr<HarvestStore> store, RunId id, std::string beginError, int position = 0)
        : store_(std::move(store)), id_(id), beginError_(std::move(beginError)), position_(position) {}
    void WarnOnce(Controls& controls, const std::string& reason);

    const std::shared_ptr<HarvestStore> store_;
    const RunId id_;
    const std::string beginError_;
    std::atomic<int> position_{0};
    std::atomic<bool> warned_{false};
    std::atomic<bool> ended_{false};
};

}  // namespace tarvolin
