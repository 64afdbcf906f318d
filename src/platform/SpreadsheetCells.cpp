/*
 * Bounds texts and cell addresses to the sheet and keeps cell texts in a grid of rows.
 * WithinCellLimit and ParseCellAddress stand alone. CellGrid stores only what Set is given: a row
 * appears with its first non-empty text, and its cells grow up to the highest column set.
 */
#include "platform/SpreadsheetCells.h"

namespace tarvolin::platform {

// Counts UTF-16 units per lead byte. For example, 32766 ASCII bytes followed by a 4-byte character
// reach 32768 units, so the cut falls just before that character's lead byte.
std::string_view WithinCellLimit(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if ((byte & 0xC0) == 0x80) continue;  // inside a character
        units += byte >= 0xF0 ? 2 : 1;        // past U+FFFF: a surrogate pair
        if (units > kCellCharacterLimit) return utf8.substr(0, at);
    }
    return utf8;
}

bool ParseCellAddress(std::string_view address, int& row, int& column) {
    std::size_t i = 0;
    long long letters = 0;
    for (; i < address.size(); ++i) {
        const char c = address[i];
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        if (!upper && !lower) break;
        // Bijective base 26: "A" is 1 and "AB" is 1*26+2 = 28. The check right after stops the
        // value before it can grow past the last column.
        letters = letters * 26 + (upper ? c - 'A' : c - 'a') + 1;
        if (letters > kSheetColumns) return false;
    }
    // Letters must be followed by at least one digit, with no leading zero, so "A", "7" and "A01"
    // all fail.
    if (i == 0 || i == address.size() || address[i] == '0') return false;
    long long number = 0;
    for (; i < address.size(); ++i) {
        const char c = address[i];
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        if (number > kSheetRows) return false;
    }
    row = static_cast<int>(number);
    column = static_cast<int>(letters);
    return true;
}

void CellGrid::Set(int row, int column, std::string text) {
    if (text.empty()) {
        const auto found = rows_.find(row);
        // Clearing a cell never set creates no row. A cleared cell stays in its vector as an empty
        // string, which ForEach skips.
        if (found != rows_.end() && static_cast<std::size_t>(column) <= found->second.size())
            found->second[column - 1].clear();
        return;
    }
    std::vector<std::string>& cells = rows_[row];
    if (cells.size() < static_cast<std::size_t>(column)) cells.resize(column);
    cells[column - 1] = std::move(text);
}

const std::string& CellGrid::Get(int row, int column) const {
    static const std::string empty;
    const auto found = rows_.find(row);
    if (found == rows_.end() || static_cast<std::size_t>(column) > found->second.size()) return empty;
    return found->second[column - 1];
}

}  // namespace tarvolin::platform
