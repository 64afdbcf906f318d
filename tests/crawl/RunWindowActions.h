#pragma once

#include "app/WindowActions.h"
#include "crawl/RunControl.h"
#include "crawl/StartSearch.h"

namespace tarvolin {

// The window's buttons wired to the crawl as the program wires them, for tests that drive a real
// window over a real run.
inline WindowActions RunWindowActions() {
    WindowActions actions;
    actions.start = [](Controls& window) { StartSearch(window); };
    actions.pause = PauseWorkers;
    actions.resume = ResumeWorkers;
    actions.stop = StopSearch;
    actions.runUnderWay = SearchThreadAlive;
    return actions;
}

}  // namespace tarvolin
