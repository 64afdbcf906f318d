#pragma once

#include <string>

#include "crawl/RunTally.h"

namespace tarvolin::cli {

// The one line that closes every run on standard error: what it fetched and stored, what failed
// and how long it took.
std::string SummaryLine(const RunSummary& summary);

// The exit code a run that ended by itself comes to: 1 when its site could not be reached, 3
// when pages failed or the site's company pages no longer read, else 0.
int ExitCodeOf(const RunSummary& summary);

}  // namespace tarvolin::cli
