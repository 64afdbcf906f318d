#pragma once

#include <optional>
#include <string>

#include "store/HarvestStore.h"

namespace tarvolin {

// What both front ends ask of the stored runs.

// The run with that id; nothing when the store has none, or when its runs cannot be read (then
// *unreadable is set).
std::optional<RunRecord> StoredRun(HarvestStore& store, RunId run, bool* unreadable = nullptr);

// Whether a run can be taken up again: it stopped, was interrupted or failed. A running run is
// another program's (or this one's) and is left alone.
bool Resumable(const RunRecord& run);

// A stored time as the user's clock shows it: "2026-12-13 10:05:09".
std::string LocalTimeText(StoreTime time);

}  // namespace tarvolin
