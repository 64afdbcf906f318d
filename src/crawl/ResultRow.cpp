/*
 * Turns a company page into a ResultRow by running the detail pattern and copying groups 1 to 7 of
 * the first match into the seven fields. The e-mail group is reduced to its link text.
 */
#include "crawl/ResultRow.h"

#include "crawl/SearchAddress.h"
#include "text/Markers.h"
#include "text/TextOps.h"

namespace tarvolin {

namespace {
constexpr int kEmailGroup = 6;
}

Text EmailCell(const Text& group) {
    if (FindText(group, Text::FromBytes("href")) == -1) return group;
    return TextBetween(group, Text::FromBytes("target=_blank>"), Text::FromBytes("</a>"), 0, false);
}

namespace {

std::optional<ResultRow> RowOfFirstMatch(const RegexMatcher& matcher) {
    // A pattern that ran but matched nothing gives no row.
    if (matcher.MatchCount() == 0) return std::nullopt;
    ResultRow row;
    for (int group = 1; group <= ResultRow::kFields; ++group) {
        const Text text = matcher.SubMatchText(1, group);
        row.fields[group - 1] = group == kEmailGroup ? EmailCell(text) : text;
    }
    return row;
}

}  // namespace

std::optional<ResultRow> ReadResultRow(RegexMatcher& matcher, const Text& page) {
    if (!matcher.ExecutePattern(DetailPattern(), page)) return std::nullopt;
    return RowOfFirstMatch(matcher);
}

std::optional<ResultRow> ReadResultRow(RegexMatcher& matcher, Text&& page) {
    if (!matcher.ExecutePattern(DetailPattern(), std::move(page))) return std::nullopt;
    return RowOfFirstMatch(matcher);
}

}  // namespace tarvolin
