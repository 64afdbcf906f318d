#pragma once

#include "shell/Controls.h"
#include "store/HarvestStore.h"

namespace tarvolin {

// Tells the user what opening the store came to, when there is something to tell.
void ReportStoreOpening(Controls& controls, const StoreOpening& opening);

// Offers each interrupted run's rows back, once per run: Yes lists them in their order, as if
// just harvested; No leaves them in the store. Runs on the window thread after the window shows.
void OfferInterruptedRuns(Controls& controls, HarvestStore& store);

}  // namespace tarvolin
