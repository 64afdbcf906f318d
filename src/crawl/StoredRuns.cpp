/*
 * Answers the front ends' questions about stored runs: a run looked up by id, whether it can be
 * taken up again, and a stored time on the local clock.
 */
#include "crawl/StoredRuns.h"

#include <ctime>

namespace tarvolin {

std::optional<RunRecord> StoredRun(HarvestStore& store, RunId run, bool* unreadable) {
    std::optional<std::vector<RunRecord>> runs = store.ReadRuns();
    if (unreadable) *unreadable = !runs;
    if (!runs) return std::nullopt;
    // The record can be moved out because ReadRuns returned the list into a local optional.
    for (RunRecord& record : *runs)
        if (record.id == run) return std::move(record);
    return std::nullopt;
}

bool Resumable(const RunRecord& run) {
    return Resumable(run.outcome);
}

std::string LocalTimeText(StoreTime time) {
    const std::time_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace tarvolin
