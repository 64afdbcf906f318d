#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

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

// The run has ended and its thread has gone.
inline bool RunEnded() {
    return !SearchUnderWay() && !SearchThreadAlive();
}

// Runs the window's event loop until done; unlike QTest::qWaitFor it does not sleep between
// events, so the run's calls into the window are served at once.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QTimer wake;  // makes sure the wait looks at done at least every 10 ms
    wake.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace tarvolin
