#pragma once

#include <string>

#include "crawl/StartSearch.h"
#include "shell/Settings.h"

namespace tarvolin {

// The settings as a run takes them: the wait after each company page and the retries.
RunOptions RunOptionsFrom(const Settings& settings);

// Sends every request of the shared session through the proxy (none: straight to the site).
// False when there is no session to set.
bool UseProxy(const std::string& proxy, const std::string& user, const std::string& password);

}  // namespace tarvolin
