#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "crawl/RunBook.h"

namespace tarvolin {

// Starts a page's detail workers a few at a time. Every worker is prepared and listed from the
// start, so Pause, Continue and Stop reach each one, but only a handful of threads live at once:
// each worker that ends launches the next. A page of thousands of links so costs no more threads
// than a page of ten, and the workers take their turns as quickly. Once the run is over, the
// workers not yet launched are skipped.
class WorkerLaunch {
public:
    // How many of a page's workers live at once: one works, the others wait for their turn.
    static constexpr int kLiveWorkers = 8;

    explicit WorkerLaunch(RunTicket run) : run_(run) {}
    // The workers never launched read as finished.
    ~WorkerLaunch();
    WorkerLaunch(const WorkerLaunch&) = delete;
    WorkerLaunch& operator=(const WorkerLaunch&) = delete;

    // The page's workers, in the order they are to run; called once, before any launch.
    void SetWorkers(std::vector<WorkerHandle> workers);
    // Launches the next worker that is still wanted.
    void LaunchNext();

private:
    std::mutex mutex_;
    const RunTicket run_;
    std::vector<WorkerHandle> workers_;
    std::size_t next_ = 0;
};

}  // namespace tarvolin
