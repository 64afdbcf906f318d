/*
 * Formats the progress readout from search progress, the rows printed and the elapsed time.
 * Durations are shown as m:ss, or h:mm:ss from an hour up.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

namespace tarvolin::cli {

namespace {

std::string Clock(long long seconds) {
    char text[32];
    // For example, 3725 s gives 1:02:05 and 125 s gives 2:05.
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

}  // namespace

std::string ProgressLine(const SearchProgress& progress, int rows, std::chrono::milliseconds elapsed) {
    const double seconds = elapsed.count() / 1000.0;
    // The current page is still being worked on, so page 5 means 4 are done.
    const int pagesDone = progress.page > 0 ? progress.page - 1 : 0;
    std::string left = "--";
    // The mean time per finished page is scaled by the pages left and rounded: 40 s over 4 of 10
    // pages gives 60 s, shown as 1:00.
    if (pagesDone > 0 && progress.pageCount >= pagesDone) {
        left = Clock(static_cast<long long>(seconds / pagesDone * (progress.pageCount - pagesDone) + 0.5));
    }
    char line[160];
    std::snprintf(line, sizeof line, "page %d/%d  rows %d  links %d  %s  %.1f rows/s  left %s", progress.page,
                  progress.pageCount, rows, progress.links, Clock(static_cast<long long>(seconds)).c_str(),
                  seconds > 0 ? rows / seconds : 0.0, left.c_str());
    return line;
}

}  // namespace tarvolin::cli
