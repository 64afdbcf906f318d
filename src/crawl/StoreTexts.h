#pragma once

#include <string>
#include <vector>

#include "store/StoreRecords.h"
#include "text/Text.h"

namespace tarvolin {

// What the user is told about the harvest store, in the program's words.

// This run's rows reach the list but not the store.
Text RowsNotSavedText(const std::string& reason);
// How this run ended could not be kept: it will read as interrupted.
Text RunEndNotSavedText(const std::string& reason);
// The store could not be read.
Text StoreUnreadableText(const std::string& reason);
// What opening the store came to; empty when there is nothing to tell.
Text StoreOpeningText(const StoreOpening& opening);
// The question whether to list an interrupted run's rows again; started is its local start time.
Text RecoveryQuestion(const Text& keyword, long long rows, const std::string& started);
// The one question for several interrupted runs: a line for each, then the question.
struct RecoveryLine {
    std::string started;
    Text keyword;
    long long rows = 0;
};
Text RecoveryQuestion(const std::vector<RecoveryLine>& runs);
Text RecoveryTitle();

}  // namespace tarvolin
