#pragma once

#include <chrono>
#include <string>

#include "crawl/SearchProgress.h"

namespace tarvolin::cli {

// The progress line: result page p of P, rows, links, elapsed time, rate and the time left,
// estimated from the pages done so far ("--" until one is done).
std::string ProgressLine(const SearchProgress& progress, int rows, std::chrono::milliseconds elapsed);

}  // namespace tarvolin::cli
