/*
 * Returns the site and release addresses, the two author links and the version fixed at build
 * time; the environment can replace the site and release addresses.
 */
#include "shell/BuildConstants.h"

#include <cstdlib>
#include <string>

#include "shell/BuildConstantsConfig.h"

namespace tarvolin {

namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both fall back to the build-time default.
    return value && *value ? value : fallback;
}

}  // namespace

Text SiteAddress() {
    // Trailing slashes are stripped, so "site.org//" becomes "site.org".
    std::string site = FromEnvironment("TARVOLIN_SITE", TARVOLIN_SITE_DEFAULT);
    while (!site.empty() && site.back() == '/') site.pop_back();
    return Text::FromBytes(site);
}

Text ReleasePageUrl() { return Text::FromBytes(FromEnvironment("TARVOLIN_RELEASE_URL", TARVOLIN_RELEASE_URL_DEFAULT)); }

Text AuthorChatLink() { return Text::FromBytes("tencent://message/?uin=10000&Site=Tarvolin&Menu=yes"); }

Text AuthorProfileUrl() { return Text::FromBytes("http://127.0.0.1:8418/author.html"); }

const char* ProgramVersion() { return TARVOLIN_VERSION; }

}  // namespace tarvolin
