// Cells on their way to csv, tsv, a terminal or a spreadsheet cell.
#include <gtest/gtest.h>

#include "export/SafeCells.h"
#include "platform/SpreadsheetCells.h"

namespace tarvolin {
namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(SafeCellsTest, FormulasGetAnApostropheAndTelephoneNumbersDoNot) {
    // Each text with whether it counts as a formula: a leading =, @, + or - makes one, also after
    // a leading CR or LF, but a lone sign, a signed telephone number or decimal, a leading space
    // or an empty cell does not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"=A1", true},
        {"@SUM(A1)", true},
        {"+A1", true},
        {"-1+1", true},
        {"\r=A1", true},
        {"\n=A1", true},
        {"+86 571 8000001", false},
        {"-", false},
        {"+", false},
        {"(0571) 8000-001", false},
        {"-12.5", false},
        {"a=b", false},
        {"", false},
        {" =A1", false},
    };
    for (const auto& [text, formula] : cases) {
        EXPECT_EQ(LooksLikeFormula(text), formula) << text;
        // SafeCell adds an apostrophe exactly when LooksLikeFormula says so and leaves other text
        // unchanged.
        EXPECT_EQ(SafeCell(text), formula ? "'" + text : text) << text;
    }
}

TEST(SafeCellsTest, ControlsAndBrokenUtf8BecomeTheReplacementCharacter) {
    struct Case {
        std::string text;
        std::string cell;     // line breaks kept
        std::string listing;  // ListingField
    };
    // Escape, the C1 introducer and DEL become U+FFFD in both forms; CR and LF stay in a cell,
    // while ListingField writes them, tab and the backslash as backslash escapes. Each invalid
    // byte, and each byte of a cut-short sequence, gives one U+FFFD, and emoji and no-break space
    // pass as they are.
    const std::vector<Case> cases = {
        {"a\x1b[2Jb", "a" + kReplacement + "[2Jb", "a" + kReplacement + "[2Jb"},
        {"\xC2\x9B"
         "31m",
         kReplacement + "31m", kReplacement + "31m"},  // C1's CSI
        {"x\x7fy\x00z", "x" + kReplacement + "y", "x" + kReplacement + "y"},
        {"1\r\n2", "1\r\n2", "1\\r\\n2"},
        {"k\tw\\", "k" + kReplacement + "w\\", "k\\tw\\\\"},
        {"\xFF\xC0\x80"
         "ok",
         kReplacement + kReplacement + kReplacement + "ok",
         kReplacement + kReplacement + kReplacement + "ok"},
        {"灯具\xF0\x9F\x92\xA1\xC2\xA0", "灯具\xF0\x9F\x92\xA1\xC2\xA0", "灯具\xF0\x9F\x92\xA1\xC2\xA0"},
        {"\xE7\x81", kReplacement + kReplacement, kReplacement + kReplacement},  // cut short
    };
    for (const Case& c : cases) {
        // Passing true keeps line breaks in the cell form.
        EXPECT_EQ(WithoutControls(c.text, true), c.cell);
        EXPECT_EQ(ListingField(c.text), c.listing);
    }
}

TEST(SafeCellsTest, ASpreadsheetCellIsCutAtItsLimitBetweenCharacters) {
    // Plain ASCII is one byte per character, so the cut length in bytes equals the limit.
    const std::string ascii(40000, 'a');
    EXPECT_EQ(platform::WithinCellLimit(ascii).size(), platform::kCellCharacterLimit);
    const std::string exact(platform::kCellCharacterLimit, 'a');
    // Text exactly at the limit is returned whole.
    EXPECT_EQ(platform::WithinCellLimit(exact), exact);
    // A character past U+FFFF counts two, as spreadsheet programs count: one that would straddle
    // the limit goes whole.
    const std::string emoji = "\xF0\x9F\x92\xA1";
    // limit - 1 characters plus one that counts as two would end at limit + 1, so the emoji is
    // dropped.
    const std::string straddling = std::string(platform::kCellCharacterLimit - 1, 'a') + emoji;
    EXPECT_EQ(platform::WithinCellLimit(straddling), std::string(platform::kCellCharacterLimit - 1, 'a'));
    std::string chinese;
    for (int i = 0; i < 33000; ++i)
        chinese += "长";
    // Each 长 counts as one character and takes three bytes, so 33000 of them are cut to limit
    // characters, limit * 3 bytes.
    EXPECT_EQ(platform::WithinCellLimit(chinese).size(), platform::kCellCharacterLimit * 3);
}

}  // namespace
}  // namespace tarvolin
