#pragma once

#include <functional>

namespace tarvolin {

// Who wants to know that a run has begun or ended (a window showing the stored runs). Listeners
// are called on the thread that starts or ends the run and must only hand the news on (never wait
// there, never call the window).
using RunListener = std::function<void()>;
// Its number, for RemoveRunListener.
int AddRunListener(RunListener listener);
void RemoveRunListener(int id);

// Called once a run has started, once its outcome is recorded, and once it is no longer under way.
void TellRunChanged();

}  // namespace tarvolin
