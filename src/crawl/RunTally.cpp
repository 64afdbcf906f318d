#include "crawl/RunTally.h"

#include <mutex>

namespace tarvolin {

namespace {

struct Latest {
    std::mutex mutex;
    RunSummary summary;
};

Latest& TheLatest() {
    static auto* latest = new Latest();  // threads still running at exit may ask
    return *latest;
}

}  // namespace

void SetLastRunSummary(const RunSummary& summary) {
    std::lock_guard lock(TheLatest().mutex);
    TheLatest().summary = summary;
}

RunSummary LastRunSummary() {
    std::lock_guard lock(TheLatest().mutex);
    return TheLatest().summary;
}

}  // namespace tarvolin
