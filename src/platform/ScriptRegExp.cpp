/*
 * Builds the dialect's regular-expression results on script_regexp's FindMatches and
 * FindAsciiMatches. Execute stores the flat span list and the shared subject in a MatchCollection.
 * Its Match and SubMatches views hold only a pointer to it and indices, and read spans through
 * SpanOf. Replace runs the same search and builds its result directly, copying the text between
 * matches and expanding the replacement for each.
 */
#include "platform/ScriptRegExp.h"

#include "platform/ScriptRegExpEngine.h"

namespace tarvolin::platform {

std::u16string MatchCollection::Text(const UnitSpan& span) const {
    // A group that took no part reads as empty text.
    if (span.begin == kUnsetUnit) return {};
    if (asciiSubject_) {
        const std::string_view bytes =
            std::string_view(*asciiSubject_).substr(span.begin, span.end - span.begin);
        // Each ASCII byte widens to one unit of the same value, so the spans index both forms
        // alike.
        return std::u16string(bytes.begin(), bytes.end());
    }
    return std::u16string(std::u16string_view(*subject_).substr(span.begin, span.end - span.begin));
}

std::optional<Match> MatchCollection::Item(int index) const {
    if (index < 0 || index >= count_) return std::nullopt;
    return Match(this, index);
}

std::u16string Match::Value() const {
    return owner_->Text(owner_->SpanOf(index_, 0));
}

UnitSpan Match::Span() const {
    return owner_->SpanOf(index_, 0);
}

int Match::FirstIndex() const {
    return static_cast<int>(owner_->SpanOf(index_, 0).begin);
}

int Match::Length() const {
    const UnitSpan span = Span();
    return static_cast<int>(span.end - span.begin);
}

SubMatches Match::SubMatches() const {
    // The count is the group count, and item i is read as group i + 1, because slot 0 of each
    // match is the whole match.
    return platform::SubMatches(owner_, index_, owner_->groups_);
}

std::optional<std::u16string> SubMatches::Item(int index) const {
    if (index < 0 || index >= count_) return std::nullopt;
    return owner_->Text(owner_->SpanOf(match_, index + 1));
}

std::optional<UnitSpan> SubMatches::Span(int index) const {
    if (index < 0 || index >= count_) return std::nullopt;
    return owner_->SpanOf(match_, index + 1);
}

namespace {

script_regexp::Options OptionsOf(const ScriptRegExp& regex) {
    return {regex.IgnoreCase(), regex.Multiline(), regex.Global(), regex.Budget()};
}

int Digit(char16_t c) {
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

// Appends the replacement for one match, expanding the dialect's "$" forms. For "$nn" the two
// digits count when they name a group, else one digit does; a "$" that forms nothing stays.
void AppendExpansion(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                     const UnitSpan* spans, int groups) {
    auto text = [&](const UnitSpan& span) {
        // A group that took no part expands to nothing.
        return span.begin == kUnsetUnit ? std::u16string_view()
                                        : subject.substr(span.begin, span.end - span.begin);
    };
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        const char16_t next = i + 1 < replacement.size() ? replacement[i + 1] : u'\0';
        // A character that is not "$", or a "$" at the very end, is copied as it is.
        if (c != u'$' || next == u'\0') {
            out += c;
            continue;
        }
        if (next == u'$') {
            out += u'$';
        } else if (next == u'&') {
            out += text(spans[0]);
        } else if (next == u'`') {
            // $` is everything before the match, and $' is everything after it.
            out += subject.substr(0, spans[0].begin);
        } else if (next == u'\'') {
            out += subject.substr(spans[0].end);
        } else {
            const int first = Digit(next);
            const int second = i + 2 < replacement.size() ? Digit(replacement[i + 2]) : -1;
            const int two = first >= 0 && second >= 0 ? first * 10 + second : -1;
            // Two digits win only when they name a group. With 3 groups, "$12" gives group 1
            // followed by a literal "2"; with 12 groups it gives group 12. "$0" names no group.
            if (two >= 1 && two <= groups) {
                out += text(spans[two]);
                i += 2;
            } else if (first >= 1 && first <= groups) {
                out += text(spans[first]);
                ++i;
            } else {
                // Only the "$" is written, and the loop goes on from the next character, so "$0"
                // comes out as "$0".
                out += c;
            }
            continue;
        }
        // Skips the second character of the two-character forms.
        ++i;
    }
}

}  // namespace

std::shared_ptr<MatchCollection> ScriptRegExp::Execute(std::shared_ptr<const std::u16string> subject) const {
    // A null subject is searched as an empty one.
    if (!subject) subject = std::make_shared<const std::u16string>();
    script_regexp::Matches found;
    // A rejected pattern or a search that gives up yields no collection at all.
    if (!script_regexp::FindMatches(pattern_, OptionsOf(*this), *subject, found)) return nullptr;
    auto collection = std::make_shared<MatchCollection>();
    // The collection shares ownership of the subject, so the texts stay readable as long as it
    // lives.
    collection->subject_ = std::move(subject);
    collection->Take(std::move(found));
    return collection;
}

std::shared_ptr<MatchCollection> ScriptRegExp::ExecuteAscii(
    std::shared_ptr<const std::string> subject) const {
    if (!subject) subject = std::make_shared<const std::string>();
    script_regexp::Matches found;
    if (!script_regexp::FindAsciiMatches(pattern_, OptionsOf(*this), *subject, found)) return nullptr;
    auto collection = std::make_shared<MatchCollection>();
    collection->asciiSubject_ = std::move(subject);
    collection->Take(std::move(found));
    return collection;
}

void MatchCollection::Take(script_regexp::Matches&& found) {
    groups_ = found.groups;
    // The spans come as groups + 1 per match: with 2 groups, 9 spans make 3 matches.
    count_ = static_cast<int>(found.spans.size() / (found.groups + 1));
    spans_ = std::move(found.spans);
}

std::optional<std::u16string> ScriptRegExp::Replace(std::u16string_view subject,
                                                    std::u16string_view replacement) const {
    script_regexp::Matches found;
    // Replacing only some of the matches would pass for a whole result.
    if (!script_regexp::FindMatches(pattern_, OptionsOf(*this), subject, found) || !found.complete)
        return std::nullopt;
    std::u16string out;
    out.reserve(subject.size());
    std::size_t copied = 0;
    const std::size_t stride = static_cast<std::size_t>(found.groups) + 1;
    for (std::size_t m = 0; m < found.spans.size(); m += stride) {
        const UnitSpan* spans = &found.spans[m];
        // Copies the gap between the end of the previous match and the start of this one; matches
        // come left to right, so copied never passes begin.
        out += subject.substr(copied, spans[0].begin - copied);
        AppendExpansion(out, replacement, subject, spans, found.groups);
        copied = spans[0].end;
    }
    // The tail after the last match; with no match at all, this is the whole subject.
    out += subject.substr(copied);
    return out;
}

}  // namespace tarvolin::platform
