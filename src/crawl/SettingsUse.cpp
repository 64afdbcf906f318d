/*
 * Carries the user's settings over to the crawl: the wait and retry count go into RunOptions, and
 * the proxy goes onto the shared HTTP session.
 */
#include "crawl/SettingsUse.h"

#include "shell/ProxyAddress.h"
#include "web/FetchPage.h"

namespace tarvolin {

RunOptions RunOptionsFrom(const Settings& settings) {
    // resumeRun is left at 0, so options built from settings always start a new run.
    RunOptions options;
    options.detailDelay = std::chrono::milliseconds(settings.delayMs);
    options.retries = settings.retries;
    return options;
}

bool UseProxy(const std::string& proxy, const std::string& user, const std::string& password) {
    HttpSession* session = SharedSession();
    if (!session) return false;
    session->SetProxy(Utf8Text(ProxyAddress(proxy, user, password)));
    return true;
}

}  // namespace tarvolin
