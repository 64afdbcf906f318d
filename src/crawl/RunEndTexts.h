#pragma once

#include <string>

#include "store/StoreRecords.h"
#include "text/Text.h"

namespace tarvolin {

// What the user is told when a run ends short of a full harvest, in the program's words.

// The reason kept with a run whose pages still failed at its end (UTF-8).
std::string FailedPagesReason(int failedPages);
// The final box's second line for such a run: how many pages, and how to take them up again.
Text FailedPagesLine(int failedPages, RunId run);
// The reason kept with a run whose company pages no longer read (UTF-8), and its box.
std::string LayoutChangedReason();
Text LayoutChangedText();
// The reason kept with a run whose first result page could not be fetched (UTF-8), and its box.
std::string SiteUnreachableReason(const std::string& failure);
Text SiteUnreachableText(const std::string& failure);

}  // namespace tarvolin
