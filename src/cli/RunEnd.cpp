/*
 * Builds the closing summary line of a run and the exit code it maps to, both from one RunSummary;
 * the line gives the outcome, the tally's counts and the elapsed time, and adds a resume hint when
 * something is left to take up.
 */
#include "cli/RunEnd.h"

#include <cstdio>

#include "cli/ExitCode.h"

namespace tarvolin::cli {

std::string SummaryLine(const RunSummary& summary) {
    const RunTally& t = summary.tally;
    char line[256];
    // The time's count is divided by 1000 and shown with one decimal, so a count of 12345 shows as
    // 12.3 s.
    std::snprintf(line, sizeof line,
                  "tarvolin-cli: %s: %d result pages, %d companies, %d rows, %d without data, %d failed, "
                  "%d retries, %.1f s",
                  std::string(RunOutcomeText(summary.outcome)).c_str(), t.resultPages, t.companyPages, t.rows,
                  t.emptyPages, t.failedPages, t.retries, static_cast<double>(summary.time.count()) / 1000.0);
    std::string text = line;
    if (!summary.reason.empty()) text += " (" + summary.reason + ")";
    // Run id 0 gets no hint, since resume takes only positive ids.
    if (summary.run != 0 && (t.failedPages > 0 || summary.layoutChanged))
        text += "; take it up again with: tarvolin-cli resume " + std::to_string(summary.run);
    return text;
}

int ExitCodeOf(const RunSummary& summary) {
    // Checked first, so an unreachable site gives kFailed even when pages failed too.
    if (summary.siteUnreachable) return kFailed;
    if (summary.layoutChanged || summary.tally.failedPages > 0) return kPagesFailed;
    return kDone;
}

}  // namespace tarvolin::cli
