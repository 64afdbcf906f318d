/*
 * Searches, finds line ends, trims and compares text byte by byte, folding only ASCII A-Z for
 * case-insensitive work, so other bytes never change.
 */
#include "web/HeaderBytes.h"

#include <algorithm>

namespace tarvolin::headerbytes {

namespace {

char LowerAscii(char c) {
    // Adding 32 maps 'A' (65) to 'a' (97). Bytes outside A-Z, including the high bytes of
    // multi-byte characters, pass through unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::size_t Find(std::string_view text, std::string_view target, std::size_t from, bool ignoreCase) {
    // A from past the end gives kNone before the iterator arithmetic below runs. A from equal to
    // the size is allowed.
    if (from > text.size()) return kNone;
    if (!ignoreCase) return text.find(target, from);
    const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), target.begin(),
                                 target.end(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    // With an empty target std::search returns its start, so from itself is returned. With a
    // non-empty target, a miss returns end, which becomes kNone.
    return hit == text.end() && !target.empty() ? kNone : static_cast<std::size_t>(hit - text.begin());
}

std::size_t LineEnd(std::string_view text, std::size_t from) {
    return from > text.size() ? kNone : text.find_first_of("\r\n", from);
}

std::string_view TrimLeadingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    text = TrimLeadingBlanks(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace tarvolin::headerbytes
