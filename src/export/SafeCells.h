#pragma once

#include <string>
#include <string_view>

// Texts from a site on their way into a csv or tsv file, a terminal or a listing: what the site sent
// must neither run as a spreadsheet formula nor move a terminal's cursor.
namespace tarvolin {

// Whether a spreadsheet program would read the cell as a formula: it begins with '=' or '@', with a
// line break, or with '+' or '-' followed by something a telephone number does not hold (digits,
// spaces, hyphens, dots, parentheses), so "+86 571 8000001" and "-" are plain values.
bool LooksLikeFormula(std::string_view utf8);

// The text with every C0 and C1 control character and DEL replaced by U+FFFD, and so every byte
// that is not UTF-8; CR and LF stay when keepLineBreaks.
std::string WithoutControls(std::string_view utf8, bool keepLineBreaks);

// A cell for a csv or tsv file: controls replaced (CR and LF kept for csv quoting) and a leading
// apostrophe before a formula, which spreadsheet programs then show as text.
std::string SafeCell(std::string_view utf8);

// One field of a tab-separated listing on one line: TAB, CR, LF and the backslash written as \t, \r,
// \n and \\, every other control replaced.
std::string ListingField(std::string_view utf8);

}  // namespace tarvolin
