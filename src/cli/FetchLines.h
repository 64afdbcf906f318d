#pragma once

#include <string>

#include "web/FetchPage.h"

namespace tarvolin::cli {

// The line --verbose prints for one fetch: its URL, status, body bytes, time and retries.
std::string FetchLine(const std::string& url, const FetchReport& report);

// From now on, a FetchLine on standard error for every fetch.
void PrintFetchLines();

}  // namespace tarvolin::cli
