#pragma once

#include <memory>
#include <optional>

#include "store/HarvestStore.h"

namespace tarvolin::cli {

// The harvest store at its usual place ($TARVOLIN_STORE when set). What opening it came to is told
// on standard error. Null when it cannot be used: for a command that needs it (required), that is
// told as an error; a harvest goes on without it, as the window does.
std::shared_ptr<HarvestStore> OpenStore(bool required, StoreUse use = StoreUse::Write);

// The store for a command that only reads or removes what is stored: it never makes a store or its
// folders. Null, with a line on standard error, when there is none yet (*missing set, when given) or
// it cannot be opened.
std::shared_ptr<HarvestStore> OpenExistingStore(bool* missing = nullptr, StoreUse use = StoreUse::Read);

// The run with that id; nothing (told on standard error) when the store has none.
std::optional<RunRecord> FindRun(HarvestStore& store, RunId run);

// Parses a run id from the command line: a positive number.
std::optional<RunId> ParseRunId(const std::string& text);

}  // namespace tarvolin::cli
