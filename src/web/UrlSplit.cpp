#include "web/UrlSplit.h"

#include <algorithm>

#include "text/TextOps.h"
#include "web/WebTexts.h"

namespace tarvolin {

namespace {

// Ports this low are never meant: the digits belong to something else.
constexpr int kLowestPort = 10;

// The 1-based position of the first byte at or after position start, or -1.
int ByteFind(const Text& text, char byte, int start) {
    const std::size_t hit = text.view().find(byte, static_cast<std::size_t>(std::max(start, 1) - 1));
    return hit == std::string_view::npos ? -1 : static_cast<int>(hit) + 1;
}

}  // namespace

std::optional<UrlParts> SplitUrl(const Text& url) {
    if (url.empty()) return std::nullopt;
    const int n = TextLength(url);
    UrlParts parts;
    parts.scheme = AsciiText("http://");
    int hostStart = 1;
    // Only urls long enough for "https://" are looked at for a scheme.
    if (n >= 8) {
        const Text head = TextToLower(TextLeft(url, 8));
        if (head.view() == "https://") {
            parts.scheme = AsciiText("https://");
            hostStart = 9;
        } else if (StartsWith(head, "http://")) {
            hostStart = 8;
        }
    }

    // Found byte by byte: a URL taken from a Location holds whatever bytes the server sent, and
    // neither "/" nor ":" is ever part of a code page 936 character.
    Text full = url;
    int slash = ByteFind(full, '/', hostStart);
    if (slash == -1) {
        full += AsciiText("/");
        slash = n + 1;
    }
    parts.path = TextMid(full, slash, TextLength(full) - slash + 1);

    const int colon = ByteFind(full, ':', std::max(hostStart, slash - 7));
    int hostEnd = slash;
    if (colon == -1 || colon > slash) {
        parts.port = parts.scheme.view() == "https://" ? 443 : 80;
    } else {
        parts.port = TextToInt(RemoveSpaces(TextMid(full, colon + 1, slash - colon - 1)));
        if (parts.port <= kLowestPort) parts.port = 80;
        hostEnd = colon;
    }
    parts.host = TextMid(full, hostStart, hostEnd - hostStart);
    return parts;
}

}  // namespace tarvolin
