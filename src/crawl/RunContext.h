#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "crawl/LayoutGuard.h"
#include "crawl/RunBook.h"
#include "crawl/RunRecording.h"
#include "platform/NamedMutex.h"
#include "shell/Controls.h"

namespace tarvolin {

// What the search thread and its workers keep of the run that started them: the window, the
// run's id, the pendingGuard and workerMutex that StartSearch made for it, and its record.
struct RunContext {
    Controls* controls = nullptr;
    RunTicket id = 0;
    std::shared_ptr<std::mutex> pendingGuard;
    std::shared_ptr<platform::NamedMutex> workerMutex;
    // The run's record in the harvest store; never null.
    std::shared_ptr<RunRecording> recording;
    // Detail pages a resumed run already holds; they are not fetched again. Null: none.
    std::shared_ptr<const StoredUrls> storedUrls;
    // Politeness: how long a worker keeps its turn after each detail page it fetched.
    std::chrono::milliseconds detailDelay{0};
    // Watches the company pages for a changed layout; never null.
    std::shared_ptr<LayoutGuard> layoutGuard = std::make_shared<LayoutGuard>();
    // How many company links of the run came before the current page's (a worker's link k is
    // the run's link firstLink + k).
    int firstLink = 0;
};

}  // namespace tarvolin
