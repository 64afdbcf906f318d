#pragma once

#include <string>

#include "text/Text.h"
#include "web/FetchPage.h"

namespace tarvolin {

// A page fetched for a run, with what the fetch came to.
struct FetchedPage {
    Text text;
    FetchReport report;
    // Why the page failed after its retries (a network error or an error status), UTF-8; empty
    // when the site answered with the page.
    std::string failure;

    bool Failed() const { return !failure.empty(); }
};

// FetchPage, and what its report says of it.
FetchedPage FetchRunPage(const Text& url);

// Why a fetch with this report failed; empty when it answered (a status below 400, or a report
// that knows no status but no failure either).
std::string FailureOf(const FetchReport& report);

}  // namespace tarvolin
