/*
 * Runs a script-style regular expression over a Text and answers match queries in Text terms.
 * Execute builds a fresh regex with the case, multiline and global flags and the execute budget,
 * and keeps it only when execution succeeds. An ASCII-only subject is kept as bytes and matched
 * with ExecuteAscii, so unit offsets equal byte offsets. Any other subject is kept as UTF-16 units
 * from SubjectUnits. MatchText and SubMatchText take 1-based indices and turn unit spans into Text
 * through TextAt and TextOf. Their positions are 0-based byte offsets, or -1 when there is
 * nothing.
 */
#include "text/RegexMatcher.h"

#include <optional>
#include <string_view>

#include "platform/Codepage.h"
#include "platform/ScriptRegExp.h"
#include "text/Encodings.h"
#include "text/SubjectUnits.h"
#include "text/TextOps.h"

namespace tarvolin {

namespace {

// Pattern and replacement take the same conversion as a non-ASCII subject.
std::u16string UnitsOf(const Text& text) {
    return SubjectUnits(text);
}

// Links and most field values are plain ASCII, whose code page 936 form is the units themselves.
std::optional<Text> AsciiText(std::u16string_view units) {
    std::string bytes(units.size(), '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // One non-ASCII unit makes the caller convert the whole text instead.
        if (units[i] >= 0x80) return std::nullopt;
        // A zero unit ends the text there. For example, units "ab\0c" give "ab", and nothing after
        // the zero is checked.
        if (units[i] == 0) {
            bytes.resize(i);
            break;
        }
        bytes[i] = static_cast<char>(units[i]);
    }
    return Text::FromBytesUnchecked(std::move(bytes));
}

Bytes BytesOf(std::u16string_view units) {
    // Two bytes per unit, in the machine's byte order, as Utf16ToGbk reads them.
    return Bytes(units.data(), units.size() * 2);
}

Text TextOf(std::u16string_view units) {
    if (units.empty()) return Text();
    // The ASCII shortcut skips the conversion for most links and fields.
    if (std::optional<Text> ascii = AsciiText(units)) return *std::move(ascii);
    return Utf16ToGbk(BytesOf(units));
}

}  // namespace

// Each execution is capped by the default budget unless the matcher's budget_ is changed.
RegexMatcher::RegexMatcher() : budget_(platform::kDefaultExecuteBudget) {}
RegexMatcher::~RegexMatcher() = default;
RegexMatcher::RegexMatcher(const RegexMatcher& other) = default;
RegexMatcher& RegexMatcher::operator=(const RegexMatcher& other) = default;

// Only an ASCII-only subject is copied as bytes; any other is converted to UTF-16 units once,
// here.
bool RegexMatcher::ExecutePattern(const Text& pattern, const Text& subject, bool caseSensitive,
                                  bool multiline, bool global) {
    if (IsAsciiOnly(subject.view()))
        return Execute(pattern, std::make_shared<const std::string>(subject.bytes()), nullptr, caseSensitive,
                       multiline, global);
    return Execute(pattern, nullptr, std::make_shared<const std::u16string>(SubjectUnits(subject)),
                   caseSensitive, multiline, global);
}

// Takes the bytes out of the subject, so an ASCII subject moves in without a copy.
bool RegexMatcher::ExecutePattern(const Text& pattern, Text&& subject, bool caseSensitive, bool multiline,
                                  bool global) {
    std::string bytes = std::move(subject).TakeBytes();
    if (IsAsciiOnly(bytes))
        return Execute(pattern, std::make_shared<const std::string>(std::move(bytes)), nullptr, caseSensitive,
                       multiline, global);
    return Execute(pattern, nullptr, std::make_shared<const std::u16string>(SubjectUnits(std::move(bytes))),
                   caseSensitive, multiline, global);
}

bool RegexMatcher::Execute(const Text& pattern, std::shared_ptr<const std::string> ascii,
                           std::shared_ptr<const std::u16string> units, bool caseSensitive, bool multiline,
                           bool global) {
    // Earlier results are cleared first, so a failed execute leaves none behind. The subject is
    // still replaced.
    regex_.reset();
    matches_.reset();
    asciiSubject_ = std::move(ascii);
    subject_ = std::move(units);
    // A new regex on each call, so a failed one never replaces a working regex_.
    auto regex = std::make_shared<platform::ScriptRegExp>();
    regex->SetIgnoreCase(!caseSensitive);
    regex->SetMultiline(multiline);
    regex->SetGlobal(global);
    regex->SetBudget(budget_);
    regex->SetPattern(UnitsOf(pattern));
    matches_ = asciiSubject_ ? regex->ExecuteAscii(asciiSubject_) : regex->Execute(subject_);
    // A matcher whose execute failed answers every query, its pattern included, with empty values.
    if (matches_) regex_ = std::move(regex);
    return matches_ != nullptr;
}

Text RegexMatcher::GetPattern() const {
    // Empty when the last execute failed or none has run.
    return regex_ ? TextOf(regex_->Pattern()) : Text();
}

Text RegexMatcher::ReplaceMatches(const Text& replacement) const {
    if (!regex_ || (!subject_ && !asciiSubject_)) return Text();
    // Replace works on UTF-16. An ASCII subject is widened byte by byte, since each byte below
    // 0x80 is its own unit.
    const std::u16string asciiUnits =
        asciiSubject_ ? std::u16string(asciiSubject_->begin(), asciiSubject_->end()) : std::u16string();
    const std::u16string_view subject =
        asciiSubject_ ? std::u16string_view(asciiUnits) : std::u16string_view(*subject_);
    const std::optional<std::u16string> replaced = regex_->Replace(subject, UnitsOf(replacement));
    // An empty Text when Replace yields nothing.
    return replaced ? TextOf(*replaced) : Text();
}

Text RegexMatcher::TextAt(std::size_t begin, std::size_t end) const {
    // A group that took no part in the match has an unset begin and reads as empty.
    if (begin == platform::kUnsetUnit) return Text();
    // For an ASCII subject, unit offsets are byte offsets, so the bytes are cut directly.
    if (asciiSubject_) return Text::FromBytesUnchecked(asciiSubject_->substr(begin, end - begin));
    return TextOf(std::u16string_view(*subject_).substr(begin, end - begin));
}

// The first occurrence of found at or after the match that begins at unit matchBegin. The search
// starts at the match's own byte position (the Text of the units before it), so that it begins on
// a character boundary and cannot step past the match.
int RegexMatcher::PositionOf(const Text& found, std::size_t matchBegin) const {
    // In an ASCII subject the match's unit offset already is its byte offset, so the search starts
    // there.
    if (asciiSubject_) {
        if (found.empty()) return static_cast<int>(matchBegin);
        const std::size_t at = asciiSubject_->find(found.bytes(), matchBegin);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    const std::u16string_view units(*subject_);
    // The byte length of the converted text before the match, plus one, is the 1-based start. For
    // subject "中ab" with the match at unit 1, "中" converts to 2 bytes, so matchStart is 3. Finding
    // "a" there returns 3, and the result is 2.
    const int matchStart = Utf16ToGbk(BytesOf(units.substr(0, matchBegin))).length() + 1;
    if (found.empty()) return matchStart - 1;  // an empty text is placed at the match
    // The whole subject is converted again on every call, and the 1-based answer is taken back to
    // 0-based.
    const int at = FindText(Utf16ToGbk(BytesOf(units)), found, matchStart, false);
    return at < 0 ? -1 : at - 1;
}

int RegexMatcher::MatchCount() const {
    // Zero before any execute and after a failed one.
    return matches_ ? matches_->Count() : 0;
}

Text RegexMatcher::MatchText(int matchIndex, int* position) const {
    // matchIndex counts from 1. When Item gives no match, position is -1 and the text is empty.
    const std::optional<platform::Match> match = matches_ ? matches_->Item(matchIndex - 1) : std::nullopt;
    if (!match) {
        if (position) *position = -1;
        return Text();
    }
    const platform::UnitSpan span = match->Span();
    Text text = TextAt(span.begin, span.end);
    if (position) *position = PositionOf(text, span.begin);
    return text;
}

Text RegexMatcher::SubMatchText(int matchIndex, int groupIndex, int* position) const {
    const std::optional<platform::Match> match = matches_ ? matches_->Item(matchIndex - 1) : std::nullopt;
    const std::optional<platform::UnitSpan> group =
        match ? match->SubMatches().Span(groupIndex - 1) : std::optional<platform::UnitSpan>();
    if (!group) {
        if (position) *position = -1;
        return Text();
    }
    Text text = TextAt(group->begin, group->end);
    // The search starts at the whole match's start, not at the group's own span.
    if (position) *position = PositionOf(text, match->Span().begin);
    return text;
}

int RegexMatcher::SubMatchCount() const {
    // Counts the groups of the first match only, and gives 0 when nothing matched.
    const std::optional<platform::Match> match = matches_ ? matches_->Item(0) : std::nullopt;
    return match ? match->SubMatches().Count() : 0;
}

}  // namespace tarvolin
