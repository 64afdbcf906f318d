#pragma once

namespace tarvolin::cli {

// What scripts can test for, as command-line tools have them.
enum ExitCode : int {
    kDone = 0,
    kFailed = 1,         // a runtime error: the site, the store or a file
    kUsage = 2,          // bad arguments
    kPagesFailed = 3,    // the run ended, but pages failed or the site's company pages no longer read
    kHangUp = 129,       // SIGHUP: stopped as the Stop button stops
    kInterrupted = 130,  // SIGINT or SIGTERM: stopped as the Stop button stops
    kBrokenPipe = 141    // standard output's reader went away: stopped as the Stop button stops
};

}  // namespace tarvolin::cli
