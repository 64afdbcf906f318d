#include "crawl/SearchProgress.h"

#include <mutex>

namespace tarvolin {

namespace {

struct Latest {
    std::mutex mutex;
    SearchProgress progress;
};

Latest& TheLatest() {
    static auto* latest = new Latest();  // the search thread may still report at exit
    return *latest;
}

}  // namespace

SearchProgress CurrentSearchProgress() {
    std::lock_guard lock(TheLatest().mutex);
    return TheLatest().progress;
}

void SetSearchProgress(const SearchProgress& progress) {
    std::lock_guard lock(TheLatest().mutex);
    TheLatest().progress = progress;
}

}  // namespace tarvolin
