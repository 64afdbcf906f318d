#pragma once

#include <chrono>
#include <string>

#include "store/RunOutcome.h"
#include "store/StoreRecords.h"

namespace tarvolin {

// What a run's pages came to, counted as they come.
struct RunTally {
    int resultPages = 0;   // result pages that answered
    int companyPages = 0;  // company pages that answered
    int rows = 0;          // rows listed by this pass
    int emptyPages = 0;    // company pages that answered without company data
    int failedPages = 0;   // pages still failing when the run ended (for a resumed run, also earlier ones)
    int retries = 0;       // exchanges made again after a transient failure
};

// What the latest run came to, for the front end that started it.
struct RunSummary {
    RunId run = 0;  // 0 when the store kept no record of it
    RunOutcome outcome = RunOutcome::Running;
    std::string reason;  // why it failed, UTF-8; empty when it did not
    RunTally tally;
    bool layoutChanged = false;    // the site's company pages no longer read
    bool siteUnreachable = false;  // its first result pages could not be fetched
    std::chrono::milliseconds time{0};
};

// Set by the search thread as it leaves; read after the run has ended.
void SetLastRunSummary(const RunSummary& summary);
RunSummary LastRunSummary();

}  // namespace tarvolin
