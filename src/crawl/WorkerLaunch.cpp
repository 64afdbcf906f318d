#include "crawl/WorkerLaunch.h"

namespace tarvolin {

WorkerLaunch::~WorkerLaunch() {
    for (std::size_t i = next_; i < workers_.size(); ++i)
        workers_[i]->Skip();
}

void WorkerLaunch::SetWorkers(std::vector<WorkerHandle> workers) {
    std::lock_guard lock(mutex_);
    workers_ = std::move(workers);
    next_ = 0;
}

void WorkerLaunch::LaunchNext() {
    // Asked before the lock is taken: the book's lock is never taken under this one.
    const bool wanted = RunBook::Instance().IsCurrent(run_);
    std::lock_guard lock(mutex_);
    while (next_ < workers_.size()) {
        const WorkerHandle& worker = workers_[next_++];
        if (wanted && !worker->Control().StopRequested() && worker->Launch()) return;
        worker->Skip();
    }
}

}  // namespace tarvolin
