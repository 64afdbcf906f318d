#pragma once

#include <functional>

#include "shell/Controls.h"
#include "store/HarvestStore.h"

namespace tarvolin {

// Tells the user what opening the store came to, when there is something to tell.
void ReportStoreOpening(Controls& controls, const StoreOpening& opening);

// Offers the rows of the interrupted runs never offered before, in one question that lists them
// all (oldest first): Yes lists their rows in their order, as if just harvested (a store that
// cannot be read then is told, and the runs after it are not listed); No leaves them in the store. Either way
// none of them is asked about again. Runs on the window thread after the window shows. With showHistory, the
// question has a third button "历史记录…" that calls it.
void OfferInterruptedRuns(Controls& controls, HarvestStore& store,
                          const std::function<void()>& showHistory = {});

// Appends a stored run's rows to the list in their order (the list's own rules hold). False on
// a store failure (the store's LastError says why).
bool ListStoredRun(Controls& controls, HarvestStore& store, RunId run);

}  // namespace tarvolin
