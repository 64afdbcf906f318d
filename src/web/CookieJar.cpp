#include "web/CookieJar.h"

#include <array>
#include <string>
#include <string_view>

#include "web/HeaderBytes.h"
#include "web/WebTexts.h"

// The jar holds cookie bytes as servers sent them (often UTF-8), so it is searched byte by byte.
namespace tarvolin {

namespace {

using headerbytes::Find;
using headerbytes::kNone;

constexpr std::string_view kSetCookie = "Set-Cookie:";
constexpr std::string_view kSeparator = "; ";
constexpr std::array<std::string_view, 3> kDeletedValues = {"=deleted", "=DELETED", "=Deleted"};

bool MarksDeletion(std::string_view pair) {
    for (std::string_view deleted : kDeletedValues) {
        if (pair.ends_with(deleted)) return true;
    }
    return false;
}

// pair is name=value, without the ";" that ends it in the jar.
void MergePair(std::string& jar, std::string_view pair) {
    const std::string_view name = pair.substr(0, pair.find('=') + 1);  // through the "="
    const bool deleted = MarksDeletion(pair);
    const std::size_t f = Find(jar, std::string(kSeparator) + std::string(name), 0, false);
    if (f == kNone) {
        if (!deleted) jar.append(pair).append(kSeparator);
        return;
    }
    const std::size_t next = jar.find(kSeparator, f + kSeparator.size() + name.size());
    if (next == kNone) return;
    if (deleted) {
        jar.erase(f + 1, next - f);  // the space, name, value and ";"
    } else {
        jar.replace(f + 2, next - f - 1, std::string(pair) + ";");  // name, value and ";"
    }
}

std::string_view NextPiece(std::string_view& list) {
    const std::size_t end = list.find(';');
    const std::string_view piece = list.substr(0, end);
    list.remove_prefix(end == kNone ? list.size() : end + 1);
    return piece;
}

// Leading spaces go, also the full-width one of the program's own texts.
std::string_view TrimLeadingSpaces(std::string_view piece) {
    while (true) {
        if (piece.starts_with(' ')) {
            piece.remove_prefix(1);
        } else if (piece.starts_with("\xA1\xA1")) {
            piece.remove_prefix(2);
        } else {
            return piece;
        }
    }
}

Text JarText(std::string bytes) {
    return Text::FromBytesUnchecked(std::move(bytes));
}

}  // namespace

void MergeSetCookies(Text& jar, const Text& rawHeaders) {
    const std::string_view headers = rawHeaders.view();
    std::string merged = jar.bytes();
    std::size_t p = Find(headers, kSetCookie, 0, true);
    while (p != kNone) {
        const std::size_t start = p + kSetCookie.size();
        // The cookie is name=value up to the first ";" (the attributes after it are not kept) or up
        // to the end of its line: it never takes in a line break or the next header line. With
        // neither left in the text the merge ends.
        const std::size_t end = headers.find_first_of(";\r\n", start);
        if (end == kNone) break;
        const std::string_view pair = headerbytes::TrimLeadingBlanks(headers.substr(start, end - start));
        if (pair.find('=') != kNone) MergePair(merged, pair);
        p = Find(headers, kSetCookie, end + 1, true);
    }
    jar = JarText(std::move(merged));
}

bool SetCookiesInJar(Text& jar, const Text& cookies) {
    if (cookies.empty()) return false;
    std::string bytes = jar.bytes();
    bool changed = false;
    for (std::string_view list = cookies.view(); !list.empty();) {
        const std::string_view piece = TrimLeadingSpaces(NextPiece(list));
        const std::size_t eq = piece.find('=');
        if (eq == kNone) continue;
        const std::string key = std::string(kSeparator) + std::string(piece.substr(0, eq + 1));
        const std::size_t f = bytes.find(key);
        if (f == kNone) {
            bytes.append(piece).append(kSeparator);
            changed = true;
            continue;
        }
        const std::size_t next = bytes.find(kSeparator, f + key.size());
        if (next == kNone) continue;
        bytes.replace(f + 2, next - f - 2, piece);
        changed = true;
    }
    jar = JarText(std::move(bytes));
    return changed;
}

bool DeleteCookiesFromJar(Text& jar, const Text& names) {
    if (names.empty()) return false;
    std::string bytes = jar.bytes();
    bool changed = false;
    for (std::string_view list = names.view(); !list.empty();) {
        std::string_view name = TrimLeadingSpaces(NextPiece(list));
        name = name.substr(0, name.find('='));
        const std::string key = std::string(kSeparator) + std::string(name) + "=";
        const std::size_t f = bytes.find(key);
        if (f == kNone) continue;
        const std::size_t next = bytes.find(kSeparator, f + key.size());
        if (next == kNone) continue;
        bytes.erase(f, next - f);  // the separator before it, its name and value
        changed = true;
    }
    jar = JarText(std::move(bytes));
    return changed;
}

Text CookieFromJar(const Text& jar, const Text& name, bool withName) {
    const std::string_view bytes = jar.view();
    const std::size_t f = bytes.find(std::string(kSeparator) + name.bytes() + "=");
    if (f == kNone) return {};
    const std::size_t equals = f + kSeparator.size() + name.bytes().size();
    const std::size_t end = bytes.find(';', equals);
    if (end == kNone) return {};
    const std::size_t from = withName ? f + kSeparator.size() : equals + 1;
    return JarText(std::string(bytes.substr(from, end - from)));
}

Text CookieListOfJar(const Text& jar) {
    const std::string_view bytes = jar.view();
    if (bytes.size() <= 2 * kSeparator.size()) return {};
    return JarText(std::string(bytes.substr(kSeparator.size(), bytes.size() - 2 * kSeparator.size())));
}

Text JarFromCookieList(const Text& list) {
    Text jar = StartsWith(list, kEmptyJar) ? list : AsciiText(kEmptyJar) + list;
    // Checked on the result, so that the jar always ends with exactly one "; ".
    if (!EndsWith(jar, kEmptyJar)) {
        if (!EndsWith(jar, ";")) jar += AsciiText(";");
        if (!EndsWith(jar, " ")) jar += AsciiText(" ");
    }
    return jar;
}

}  // namespace tarvolin
