// SplitUrl over arbitrary URLs, and ResolveLocation of an arbitrary Location line against them, as
// a redirect chain uses the two: the URL of one request gives the scheme, host and port against
// which the next Location is resolved, and the result is split again for the next request.
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "web/Location.h"
#include "web/UrlSplit.h"

namespace tarvolin::fuzz {
namespace {

bool IsPlainHost(std::string_view host) {
    return !host.empty() &&
           host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
               std::string_view::npos;
}

UrlParts CheckSplit(const Text& url) {
    const std::optional<UrlParts> parts = SplitUrl(url);
    FUZZ_CHECK(parts.has_value() != url.empty());
    if (!parts) return {};
    const std::string_view bytes = url.view();
    const std::string lower = Lower(bytes.substr(0, 8));
    const std::string_view scheme = parts->scheme.view();
    FUZZ_CHECK(scheme == "http://" || scheme == "https://");
    FUZZ_CHECK((scheme == "https://") == lower.starts_with("https://"));
    // Only a URL as long as "https://" is looked at for a scheme.
    const std::size_t hostStart = bytes.size() >= 8 && lower.starts_with(scheme) ? scheme.size() : 0;
    FUZZ_CHECK(bytes.substr(hostStart).starts_with(parts->host.view()));
    FUZZ_CHECK(parts->host.view().find('/') == std::string_view::npos);
    FUZZ_CHECK(parts->path.view().starts_with("/"));
    FUZZ_CHECK(bytes.ends_with(parts->path.view()) || parts->path.view() == "/");
    FUZZ_CHECK(parts->port > 10);
    return *parts;
}

void CheckResolve(const Text& currentUrl, const UrlParts& current, std::string_view locationLine) {
    const Text rawHeaders =
        Text::FromBytes("HTTP/1.1 301 Moved\r\nLocation:" + std::string(locationLine) + "\r\n\r\n");
    const Text location = ResolveLocation(rawHeaders, current.scheme, current.host, current.port, currentUrl);
    // A line break in the result can only be the caller's own, never one from the response.
    FUZZ_CHECK(!HasLineBreak(location.view()) || HasLineBreak(currentUrl.view()));
    if (location.empty()) return;
    // Only http and https are ever followed.
    const std::string_view value = locationLine.substr(0, locationLine.find_first_of("\r\n"));
    const std::string lowerValue = Lower(value.substr(value.find_first_not_of(" \t") == std::string_view::npos
                                                          ? value.size()
                                                          : value.find_first_not_of(" \t")));
    FUZZ_CHECK(!lowerValue.starts_with("file:") && !lowerValue.starts_with("javascript:") &&
               !lowerValue.starts_with("ftp:") && !lowerValue.starts_with("data:"));
    // Against a URL with a scheme and a path, whatever is followed is a web address.
    const std::string lower = Lower(location.view().substr(0, 8));
    const std::string currentLower = Lower(currentUrl.view().substr(0, 8));
    const std::size_t hostStart = currentLower.starts_with("http://")    ? 7
                                  : currentLower.starts_with("https://") ? 8
                                                                         : 0;
    if (hostStart > 0 && currentUrl.view().find('/', hostStart) != std::string_view::npos)
        FUZZ_CHECK(lower.starts_with("http://") || lower.starts_with("https://"));
    const UrlParts next = CheckSplit(location);
    // A location that begins with "/" stays on the same server.
    if (lowerValue.starts_with("/") && IsPlainHost(current.host.view()) && current.port <= 65535) {
        FUZZ_CHECK(next.host == current.host && next.port == current.port && next.scheme == current.scheme);
    }
}

}  // namespace
}  // namespace tarvolin::fuzz

// Fields: the current URL and the value of a Location line (which may hold line breaks of its own).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    Input input(data, size);
    const Text currentUrl = Text::FromBytes(input.Field());
    const std::string_view locationLine = input.Field();
    const UrlParts current = CheckSplit(currentUrl);
    if (!currentUrl.empty()) CheckResolve(currentUrl, current, locationLine);
    return 0;
}
