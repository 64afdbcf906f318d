#pragma once

#include "shell/Controls.h"

namespace tarvolin {

// The Start button, on the window thread: checks the keyword, starts the run clock, prepares
// RunState for a new run and starts the search thread. Does nothing while a run is under way.
void StartSearch(Controls& controls);

// True from StartSearch until the search thread's last step, or until a Stop.
bool SearchUnderWay();
// True while the search thread of the latest Start has not ended: from StartSearch until the
// thread's last step, also after a Stop until the thread has left it.
bool SearchThreadAlive();

}  // namespace tarvolin
