#include "export/SafeCells.h"

#include <algorithm>

namespace tarvolin {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool PhoneCharacter(char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == '(' || c == ')';
}

// Length of the UTF-8 sequence at text[at], 0 when it is not one (a stray or overlong byte, a
// surrogate, past U+10FFFF).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    // Most Chinese characters: three bytes whose lead can start neither an overlong form (E0) nor
    // a surrogate (ED), so two continuation bytes are all there is to check.
    if (((lead >= 0xE1 && lead <= 0xEC) || lead >= 0xEE) && lead <= 0xEF && at + 2 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80)
        return 3;
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF) return 0;
    return length;
}

bool IsC1(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

// Walks the text's characters, handing each control to its step and each run of valid characters
// between them to keep at once: most cells hold none to rewrite, and are copied in one piece.
template <class Keep, class Control>
std::string Rewritten(std::string_view text, Keep keep, Control control) {
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;  // where the run of valid characters not yet handed on starts
    const auto flush = [&](std::size_t end) {
        if (end > kept) keep(out, text.substr(kept, end - kept));
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++at;
            continue;
        }
        const std::size_t length = SequenceLength(text, at);
        if (length > 1 && !IsC1(text.substr(at, length))) {
            at += length;
            continue;
        }
        flush(at);
        if (length == 0)
            out += kReplacement;
        else
            control(out, text[at]);
        at += std::max<std::size_t>(length, 1);
        kept = at;
    }
    flush(text.size());
    return out;
}

void Append(std::string& out, std::string_view sequence) {
    out += sequence;
}

}  // namespace

bool LooksLikeFormula(std::string_view utf8) {
    if (utf8.empty()) return false;
    const char first = utf8.front();
    if (first == '=' || first == '@' || first == '\r' || first == '\n') return true;
    if (first != '+' && first != '-') return false;
    for (const char c : utf8.substr(1))
        if (!PhoneCharacter(c)) return true;
    return false;
}

std::string WithoutControls(std::string_view utf8, bool keepLineBreaks) {
    return Rewritten(utf8, Append, [keepLineBreaks](std::string& out, char c) {
        if (keepLineBreaks && (c == '\r' || c == '\n'))
            out += c;
        else
            out += kReplacement;
    });
}

std::string SafeCell(std::string_view utf8) {
    std::string cell = WithoutControls(utf8, /*keepLineBreaks=*/true);
    if (LooksLikeFormula(cell)) cell.insert(0, 1, '\'');
    return cell;
}

std::string ListingField(std::string_view utf8) {
    static constexpr struct {
        char c;
        std::string_view written;
    } kEscapes[] = {{'\t', "\\t"}, {'\r', "\\r"}, {'\n', "\\n"}};
    return Rewritten(
        utf8,
        [](std::string& out, std::string_view run) {
            for (const char c : run) {
                if (c == '\\') out += '\\';
                out += c;
            }
        },
        [](std::string& out, char c) {
            for (const auto& escape : kEscapes) {
                if (escape.c != c) continue;
                out += escape.written;
                return;
            }
            out += kReplacement;
        });
}

}  // namespace tarvolin
