#pragma once

namespace tarvolin {

// Where the latest search run stands, for a front end that shows progress beyond the status bar.
struct SearchProgress {
    int page = 0;       // the result page being walked, from 1; 0 before the first
    int pageCount = 0;  // known once the first result page has been read
    int links = 0;      // company links collected so far
};

SearchProgress CurrentSearchProgress();
// Set by the search thread.
void SetSearchProgress(const SearchProgress& progress);

}  // namespace tarvolin
