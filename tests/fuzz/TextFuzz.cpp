// The Text primitives and the marker operations over arbitrary code page 936 bytes. Finding is
// checked against a plain scan written from the rules (step over two-byte characters, fold only
// ASCII letters); the numbers against the C library for the inputs the C library reads alike.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "text/Markers.h"
#include "text/TextOps.h"

namespace tarvolin::fuzz {
namespace {

// Bytes from 0x80 up start a two-byte character in the reference scans, so the scans step two
// bytes past them; a lead byte as the last byte steps the index past the end, and the loop's <
// test then stops.
bool IsLead(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Only 'A'..'Z' change, by adding 32 (e.g. 0x51 'Q' becomes 0x71 'q'); SameBytes applies it to
// every byte, the second byte of a two-byte character included.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Views of unequal length never match; otherwise the bytes are compared in order, folded on both
// sides when ignoreCase is set.
bool SameBytes(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ignoreCase ? Fold(a[i]) != Fold(b[i]) : a[i] != b[i]) return false;
    }
    return true;
}

// Position of the first occurrence at a character boundary of a scan from offset start - 1.
int ReferenceFind(std::string_view text, std::string_view target, int start, bool ignoreCase) {
    // A start of 1 or less, negatives and 0 included, scans from byte 0, and start 3 scans from
    // byte 2; an offset at or past the end gives -1 before the empty-target case is looked at, so
    // an empty target on an empty text is -1, not 1.
    const std::size_t offset = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (offset >= text.size()) return -1;
    if (target.empty()) return 1;
    // Stepping over two-byte characters lets a match begin only on a character boundary: for bytes
    // 0x81 0x41 0x41 and target "A", the index goes 0, then 2, and the answer is 3, because the
    // 0x41 at byte 1 is the second half of a character.
    for (std::size_t i = offset; i < text.size(); i += IsLead(text[i]) ? 2 : 1) {
        if (text.size() - i >= target.size() && SameBytes(text.substr(i, target.size()), target, ignoreCase))
            return static_cast<int>(i) + 1;
    }
    return -1;
}

// With no start the whole text is searched; otherwise only its first start - 1 bytes, and a match
// must lie wholly inside them: start 5 keeps 4 bytes, so a 3-byte match at position 3 is not
// counted; substr clamps a start past the end to the whole text, and start 1 or less leaves
// nothing, giving -1.
int ReferenceFindLast(std::string_view text, std::string_view target, std::optional<int> start,
                      bool ignoreCase) {
    std::string_view range = text;
    if (start) range = text.substr(0, *start > 1 ? static_cast<std::size_t>(*start - 1) : 0);
    if (range.empty()) return -1;
    // An empty target answers 1, not the position of the last boundary.
    if (target.empty()) return 1;
    int last = -1;
    // Scanning forward and keeping the latest match puts character boundaries exactly where the
    // forward search puts them.
    for (std::size_t i = 0; i < range.size(); i += IsLead(range[i]) ? 2 : 1) {
        if (range.size() - i >= target.size() &&
            SameBytes(range.substr(i, target.size()), target, ignoreCase))
            last = static_cast<int>(i) + 1;
    }
    return last;
}

// A Text counts as well formed here when it holds no NUL byte.
bool IsText(const Text& text) {
    return text.view().find('\0') == std::string_view::npos;
}

// A space is either ' ' or the two-byte pair A1 A1; substr clamps at the end, so a lone last byte
// 0xA1 is never a space; i must lie inside bytes.
bool IsSpace(std::string_view bytes, std::size_t i) {
    return bytes[i] == ' ' || bytes.substr(i, 2) == "\xA1\xA1";
}

// An empty text passes for any set of allowed bytes.
bool OnlyBytesOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// Left and right clamp count to 0…length: for 5 bytes, count 260 gives all 5 and count -4 gives
// none; Mid is empty for a start outside 1…length, and otherwise substr also clamps at the end, so
// start 4 and count 3 give bytes 4 and 5; SpacesText of a negative count is empty.
void CheckCutting(const Text& text, int start, int count) {
    const std::string_view bytes = text.view();
    const std::size_t length = bytes.size();
    const std::size_t clamped =
        count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), length);
    FUZZ_CHECK(TextLength(text) == static_cast<int>(length));
    FUZZ_CHECK(TextLeft(text, count).view() == bytes.substr(0, clamped));
    FUZZ_CHECK(TextRight(text, count).view() == bytes.substr(length - clamped));
    const Text mid = TextMid(text, start, count);
    if (start < 1 || start > static_cast<int>(length) || count <= 0) {
        FUZZ_CHECK(mid.empty());
    } else {
        FUZZ_CHECK(mid.view() == bytes.substr(static_cast<std::size_t>(start - 1), clamped));
    }
    const Text spaces = SpacesText(count);
    FUZZ_CHECK(spaces.length() == std::max(count, 0) && OnlyBytesOf(spaces.view(), " "));
}

void CheckFinding(const Text& text, const Text& target, int start, bool ignoreCase) {
    const int found = FindText(text, target, start, ignoreCase);
    FUZZ_CHECK(found == ReferenceFind(text.view(), target.view(), start, ignoreCase));
    // Any match ends inside the text; an empty target found at 1 ends at 0, which is still in
    // range.
    FUZZ_CHECK(found == -1 || (found >= 1 && found + target.length() - 1 <= std::max(text.length(), 1)));
    // FindTextLast is checked both with no start and with the fuzzed start, the two ways
    // ReferenceFindLast picks its range.
    for (const std::optional<int> from : {std::optional<int>(), std::optional<int>(start)}) {
        const int last = FindTextLast(text, target, from, ignoreCase);
        FUZZ_CHECK(last == ReferenceFindLast(text.view(), target.view(), from, ignoreCase));
    }
}

// Byte for byte, only an ASCII letter may change, and only by 32; every other byte, 0x80 and up
// included, must stay as it is, and the length is kept.
void CheckCase(const Text& text) {
    const Text upper = TextToUpper(text);
    const Text lower = TextToLower(text);
    FUZZ_CHECK(upper.length() == text.length() && lower.length() == text.length());
    const std::string_view bytes = text.view();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        FUZZ_CHECK(upper.view()[i] == c || (c >= 'a' && c <= 'z' && upper.view()[i] == c - 32));
        FUZZ_CHECK(lower.view()[i] == c || (c >= 'A' && c <= 'Z' && lower.view()[i] == c + 32));
    }
    // Lowering the upper-case form must give the same as lowering the original, so upper-casing
    // loses nothing.
    FUZZ_CHECK(TextToLower(upper) == TextToLower(text));
}

// The text without its leading spaces must be a suffix of it, and the part it drops must be all
// spaces.
void CheckSpaces(const Text& text) {
    const std::string_view bytes = text.view();
    const Text leading = TrimLeadingSpaces(text);
    FUZZ_CHECK(bytes.ends_with(leading.view()));
    // The step is 1 past a ' ' and 2 otherwise, because any other byte that passes IsSpace is the
    // start of the two-byte space pair.
    for (std::size_t i = 0; i < bytes.size() - leading.view().size(); i += bytes[i] == ' ' ? 1 : 2)
        FUZZ_CHECK(IsSpace(bytes, i));
    // After the trim, the text must not begin with a space.
    FUZZ_CHECK(leading.empty() || !IsSpace(leading.view(), 0));
    const Text trimmed = TrimSpaces(text);
    // TrimSpaces must give a prefix of the leading-trimmed text, so it only drops bytes from the
    // end beyond what that trim drops.
    FUZZ_CHECK(leading.view().starts_with(trimmed.view()));
    const Text removed = RemoveSpaces(text);
    // RemoveSpaces never lengthens, leaves no NUL byte, and a second pass changes nothing.
    FUZZ_CHECK(removed.length() <= text.length() && IsText(removed));
    FUZZ_CHECK(RemoveSpaces(removed) == removed);
}

// The expected cut clamps start into 0…size and count into the bytes after it: for 10 bytes, start
// 8 and count 5 give at 7 and removed 3, so the output is 7 + replacement size bytes; a start past
// the end appends the replacement.
void CheckReplace(const Text& text, int start, int count, const Text& replacement) {
    const std::string_view bytes = text.view();
    const std::size_t at =
        start <= 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(start - 1), bytes.size());
    const std::size_t removed =
        count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size() - at);
    const Text replaced = ReplaceAt(text, start, count, replacement);
    const std::string_view out = replaced.view();
    FUZZ_CHECK(out.size() == bytes.size() - removed + replacement.view().size());
    FUZZ_CHECK(out.starts_with(bytes.substr(0, at)));
    FUZZ_CHECK(out.substr(at).starts_with(replacement.view()));
    FUZZ_CHECK(out.ends_with(bytes.substr(at + removed)));
}

// An empty text or a limit of 0 or less gives no pieces, and an empty separator gives the whole
// text as one piece.
void CheckSplit(const Text& text, const Text& separator, std::optional<int> maxPieces) {
    const std::vector<Text> pieces = SplitText(text, separator, maxPieces);
    if (text.empty() || (maxPieces && *maxPieces <= 0)) {
        FUZZ_CHECK(pieces.empty());
        return;
    }
    if (separator.empty()) {
        FUZZ_CHECK(pieces.size() == 1 && pieces[0] == text);
        return;
    }
    FUZZ_CHECK(!maxPieces || pieces.size() <= static_cast<std::size_t>(*maxPieces));
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        FUZZ_CHECK(IsText(pieces[i]));
        if (i > 0) joined += separator.bytes();
        joined += pieces[i].bytes();
    }
    // The pieces joined again with the separator must be a prefix of the text; under a limit,
    // bytes past the last piece may be dropped.
    FUZZ_CHECK(text.view().starts_with(joined));
    // Without a limit the join is the whole text, or the whole text less one separator at its end,
    // so a trailing separator yields no empty last piece.
    if (!maxPieces) FUZZ_CHECK(text.bytes() == joined || text.bytes() == joined + separator.bytes());
}

void CheckNumbers(const Text& text) {
    const int integer = TextToInt(text);
    const float real = TextToFloat(text);
    // Within these bytes the folding changes nothing and the C library reads exactly the same.
    if (OnlyBytesOf(text.view(), " \t\n\v\f\r+-0123456789")) {
        errno = 0;
        // strtoll reads wider than int and the result is clamped, so text past the int range must
        // give INT_MIN or INT_MAX: "99999999999" gives 2147483647.
        const long long wide = std::strtoll(text.c_str(), nullptr, 10);
        FUZZ_CHECK(integer == static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX)));
    }
    if (OnlyBytesOf(text.view(), " \t\n\v\f\r+-.eE0123456789")) {
        const auto expected = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // Equality alone would pass +0 for -0; the sign-bit check makes "-0" give a negative zero
        // as strtod does.
        FUZZ_CHECK(real == expected && std::signbit(real) == std::signbit(expected));
    }
}

// A non-empty result must be the bytes right after the first start marker found from start, ending
// where the next end marker begins: for "a[xy]b" with "[" and "]" and start 1, p is 2, c is 3, the
// result is "xy" and "]" is found at 5 = 3 + 2.
void CheckMarkers(const Text& source, const Text& startMarker, const Text& endMarker, int start,
                  bool ignoreCase) {
    const std::string_view bytes = source.view();
    const Text between = TextBetween(source, startMarker, endMarker, start, ignoreCase);
    if (!between.empty()) {
        const int p = ReferenceFind(bytes, startMarker.view(), start, ignoreCase);
        FUZZ_CHECK(p >= 1);
        const int c = p + startMarker.length();
        FUZZ_CHECK(bytes.substr(static_cast<std::size_t>(c - 1), between.view().size()) == between.view());
        FUZZ_CHECK(ReferenceFind(bytes, endMarker.view(), c, ignoreCase) == c + between.length());
    }
    // A non-empty result of TextAfterLast must be a suffix of the source that directly follows a
    // copy of the start marker, compared folded when ignoreCase is set.
    const Text after = TextAfterLast(source, startMarker, start, ignoreCase);
    if (!after.empty()) {
        FUZZ_CHECK(bytes.ends_with(after.view()));
        const std::string_view before = bytes.substr(0, bytes.size() - after.view().size());
        FUZZ_CHECK(before.size() >= startMarker.view().size());
        FUZZ_CHECK(SameBytes(before.substr(before.size() - startMarker.view().size()), startMarker.view(),
                             ignoreCase));
    }
}

}  // namespace
}  // namespace tarvolin::fuzz

// Fields: a text, a target (also the start marker and the separator), an end marker (also the
// replacement); from the back: start, count, maxPieces and ignoreCase.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    Input input(data, size);
    // Start and count run from -4 to 260, so negative, zero and past-the-end values all occur.
    const int start = input.Number(-4, 260);
    const int count = input.Number(-4, 260);
    const int maxPieces = input.Number(-1, 8);
    const bool ignoreCase = input.Flag();
    const Text text = Text::FromBytes(input.Field());
    const Text target = Text::FromBytes(input.Field());
    const Text other = Text::FromBytes(input.Field());

    // Whatever follows the fields must come back from BytesToText cut at its first NUL byte; with
    // no NUL, find gives npos and substr keeps every byte.
    const Bytes raw(input.Rest().data(), input.Rest().size());
    FUZZ_CHECK(BytesToText(raw).view() == raw.view().substr(0, raw.view().find('\0')));

    CheckCutting(text, start, count);
    CheckFinding(text, target, start, ignoreCase);
    CheckCase(text);
    CheckSpaces(text);
    CheckReplace(text, start, count, other);
    // A negative maxPieces stands for no limit at all.
    CheckSplit(text, target, maxPieces < 0 ? std::nullopt : std::optional<int>(maxPieces));
    CheckNumbers(text);
    CheckMarkers(text, target, other, start, ignoreCase);
    return 0;
}
