#pragma once

#include <string>

#include "store/StoreRecords.h"
#include "text/Text.h"

namespace tarvolin {

// What the user is told about the harvest store, in the program's words.

// This run's rows reach the list but not the store.
Text RowsNotSavedText(const std::string& reason);
// What opening the store came to; empty when there is nothing to tell.
Text StoreOpeningText(const StoreOpening& opening);
// The question whether to list an interrupted run's rows again.
Text RecoveryQuestion(const Text& keyword, long long rows);
Text RecoveryTitle();

}  // namespace tarvolin
