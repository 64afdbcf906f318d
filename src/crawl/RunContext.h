#pragma once

#include <memory>
#include <mutex>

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
};

}  // namespace tarvolin
