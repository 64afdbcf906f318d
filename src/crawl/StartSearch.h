#pragma once

#include <chrono>

#include "shell/Controls.h"
#include "store/StoreRecords.h"
#include "web/FetchSettings.h"

namespace tarvolin {

// The Start button, on the window thread: checks the keyword, starts the run clock, prepares
// RunState for a new run and starts the search thread. Does nothing while a run is under way.
void StartSearch(Controls& controls);

// How a run started without the window's defaults goes.
struct RunOptions {
    // A stored run (interrupted or stopped) to take up again: the result pages are walked anew,
    // detail pages it already stored are not fetched again, and new rows go into that run.
    RunId resumeRun = 0;
    // Waited after each detail page before the next worker's turn; a stop cuts it short.
    std::chrono::milliseconds detailDelay{0};
    // How often a fetch that failed transiently is tried again; 0 turns retries off.
    int retries = kDefaultRetries;
};

// Why a start with options did not start.
enum class StartRefusal { None, UnderWay, NoKeyword, NoStore, CannotResume };

// StartSearch with options. A run to resume needs the harvest store in use and must be
// resumable there; otherwise nothing starts (HarvestStoreInUse()->LastError() says why).
StartRefusal StartSearch(Controls& controls, const RunOptions& options);

// True from StartSearch until the search thread's last step, or until a Stop.
bool SearchUnderWay();
// True while the search thread of the latest Start has not ended: from StartSearch until the
// thread's last step, also after a Stop until the thread has left it.
bool SearchThreadAlive();

}  // namespace tarvolin
