#pragma once

#include "crawl/StartSearch.h"

namespace tarvolin {

// Makes the fetches of a starting run retry as its options say, with waits that Pause holds
// (paused time does not count towards them) and Stop or closing ends at once.
void UseRunRetries(const RunOptions& options);

}  // namespace tarvolin
