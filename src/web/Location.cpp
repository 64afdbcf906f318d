/*
 * Turns the Location line of a raw response header block into an absolute URL. It finds the line
 * byte by byte and trims blanks. It then handles a root-relative location, an absolute web URL,
 * another scheme, or a path-relative reference.
 */
#include "web/Location.h"

#include <string>
#include <string_view>

#include "web/HeaderBytes.h"
#include "web/WebTexts.h"

namespace tarvolin {

namespace {

using headerbytes::kNone;

// The leading CRLF keeps a header that merely ends in "Location:", such as Content-Location, from
// matching.
constexpr std::string_view kLocation = "\r\nLocation:";

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeByte(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme a reference begins with, as a URI writes it (a letter, then letters, digits, "+", "-"
// or ".", then ":"); empty when it begins with none.
std::string_view SchemeOf(std::string_view reference) {
    if (reference.empty() || !IsAsciiLetter(reference.front())) return {};
    for (std::size_t i = 1; i < reference.size(); ++i) {
        // A colon ends the scheme: "HTTP:x" gives "HTTP". A space before the colon, or no colon at
        // all as in "page.html", gives empty.
        if (reference[i] == ':') return reference.substr(0, i);
        if (!IsSchemeByte(reference[i])) return {};
    }
    return {};
}

bool IsWebScheme(std::string_view scheme) {
    return headerbytes::EqualsIgnoringCase(scheme, "http") ||
           headerbytes::EqualsIgnoringCase(scheme, "https");
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
    return headerbytes::EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

Text BytesText(std::string_view bytes) {
    return Text::FromBytes(bytes);
}

}  // namespace

Text ResolveLocation(const Text& rawHeaders, const Text& scheme, const Text& host, int port,
                     const Text& currentUrl) {
    const std::string_view headers = rawHeaders.view();
    const std::size_t p = headerbytes::Find(headers, kLocation, 0, true);
    if (p == kNone) return {};
    const std::size_t start = p + kLocation.size();
    const std::size_t end = headerbytes::LineEnd(headers, start);
    if (end == kNone) return {};
    const std::string_view location = headerbytes::TrimBlanks(headers.substr(start, end - start));
    if (location.empty()) return {};

    if (location.front() == '/')
        return scheme + host + AsciiText(":") + IntToText(port) + BytesText(location);
    // Only a web page is followed: file:, ftp:, javascript: and the like name nothing to load here.
    const std::string_view named = SchemeOf(location);
    if (!named.empty() && !IsWebScheme(named)) return {};
    // A web scheme without slashes, such as "http:foo", fails this test and is joined as a
    // path-relative reference.
    if (StartsIgnoringCase(location, "http://") || StartsIgnoringCase(location, "https://")) {
        return BytesText(location);
    }
    const std::size_t lastSlash = currentUrl.view().rfind('/');
    if (lastSlash == kNone) return currentUrl + AsciiText("/") + BytesText(location);
    return BytesText(currentUrl.view().substr(0, lastSlash + 1)) + BytesText(location);
}

}  // namespace tarvolin
