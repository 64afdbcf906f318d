#pragma once

#include <functional>

namespace tarvolin {

// Who wants to know that a run has ended (a window showing the stored runs). Listeners are called
// on the thread that ends the run and must only hand the news on (never wait there).
using RunEndListener = std::function<void()>;
// Its number, for RemoveRunEndListener.
int AddRunEndListener(RunEndListener listener);
void RemoveRunEndListener(int id);

// Called once a run's outcome is recorded.
void TellRunEnded();

}  // namespace tarvolin
