/*
 * Fetches a run's page and derives its failure text from the fetch report. A reported failure
 * wins; otherwise a status of 400 or more gives, for example, "HTTP 404".
 */
#include "crawl/PageFetch.h"

namespace tarvolin {

namespace {
constexpr int kFirstErrorStatus = 400;
}

std::string FailureOf(const FetchReport& report) {
    if (!report.failure.empty()) return report.failure;
    if (report.status >= kFirstErrorStatus) return "HTTP " + std::to_string(report.status);
    return {};
}

FetchedPage FetchRunPage(const Text& url) {
    FetchedPage page;
    page.text = FetchPage(url);
    page.report = LastFetchReport();
    page.failure = FailureOf(page.report);
    return page;
}

}  // namespace tarvolin
