#pragma once

#include <functional>
#include <memory>

#include "platform/ThreadControl.h"
#include "shell/Controls.h"
#include "text/Text.h"

namespace tarvolin {

class MainWindow;

// What the main window's handlers hand on to the rest of the program. Each gets the window as
// Controls. Every member may be left empty, which makes its handler do nothing beyond the
// window's own part.
struct WindowActions {
    // Runs on the window thread when Start is clicked.
    std::function<void(Controls&)> start;
    // Run-control routines, each run on a short-lived thread of its own.
    std::function<void(Controls&)> pause;
    std::function<void(Controls&)> resume;
    std::function<void(Controls&)> stop;
    // Whether a run is under way (its search thread alive): Stop then acts whatever the number of
    // listed workers, so a run can be stopped while a result page loads.
    std::function<bool()> runUnderWay;
    // Menu exports, run on the window thread; the window pumps its messages after each.
    std::function<void(Controls&)> exportAll;
    std::function<void(Controls&, int listColumn, const Text& header, const Text& namePrefix)> exportColumn;
    // Window skin: applied when the window is created, detached when it closes.
    std::function<void(int skin)> applySkin;
    std::function<void()> detachSkin;
    // Starts the version check on a stoppable thread of its own when the window is created and
    // returns at once; the window stops it when it closes.
    std::function<std::shared_ptr<platform::ControlledThread>(Controls&)> versionCheck;
    // "历史记录…" and "设置…" of the popup menu, on the window thread.
    std::function<void(MainWindow&)> showHistory;
    std::function<void(MainWindow&)> showSettings;
};

}  // namespace tarvolin
