/*
 * Implements the single run state that the threads share. Each list accessor holds listLock for
 * its one access only, so no caller keeps the lock across its own work.
 */
#include "shell/RunState.h"

namespace tarvolin {

RunState& RunState::Instance() {
    // Never destroyed: threads that outlive main() may still read it while the process ends.
    static RunState* state = new RunState();
    return *state;
}

int RunState::WorkerCount() {
    std::lock_guard lock(listLock);
    return static_cast<int>(workerThreads.size());
}

int RunState::DetailUrlCount() {
    std::lock_guard lock(listLock);
    return static_cast<int>(detailUrls.size());
}

bool RunState::DetailUrlAt(int k, Text& url) {
    std::lock_guard lock(listLock);
    // Positions are 1-based: with three URLs, k from 1 to 3 is found, while 0 or 4 gives false and
    // leaves url as it was.
    if (k < 1 || k > static_cast<int>(detailUrls.size())) return false;
    url = detailUrls[k - 1];
    return true;
}

void RunState::AppendDetailUrl(const Text& url) {
    std::lock_guard lock(listLock);
    detailUrls.push_back(url);
}

void RunState::AppendWorker(WorkerHandle worker) {
    std::lock_guard lock(listLock);
    workerThreads.push_back(std::move(worker));
}

std::vector<WorkerHandle> RunState::WorkersSnapshot() {
    std::lock_guard lock(listLock);
    // A copy, so callers can walk the workers without holding listLock.
    return workerThreads;
}

std::vector<WorkerHandle> RunState::TakeLists() {
    std::lock_guard lock(listLock);
    detailUrls.clear();
    std::vector<WorkerHandle> taken;
    // The swap hands the listed workers out and leaves the list empty, under the same lock that
    // clears the URLs.
    taken.swap(workerThreads);
    return taken;
}

void RunState::ResetBatchExports() {
    batchExportOffset = 0;
    batchExportNextRow = 0;
}

void RunState::Release() {
    TakeLists();
    // This object's reference to the run's guard is dropped along with the lists.
    pendingGuard.reset();
}

}  // namespace tarvolin
