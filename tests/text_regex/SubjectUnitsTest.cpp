#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SitePages.h"
#include "text/RegexMatcher.h"
#include "text/SubjectUnits.h"

namespace tarvolin {
namespace {

// Bytes of every kind code page 936 text can hold: ASCII, whole two-byte characters, lone and
// ill-paired lead bytes, 0x80 and 0xFF, and bytes below 0x40 after a lead byte.
std::string RandomCp936(std::mt19937& random, std::size_t length) {
    static const std::string kinds[] = {"a",    "<",    "\n",       "\xB0\xA1", "\xD6\xD0", "\x81",
                                        "\x80", "\xFF", "\x81\x30", "\xA3\xC1", "\xB0",     "0"};
    std::string bytes;
    while (bytes.size() < length)
        bytes += kinds[random() % std::size(kinds)];
    return bytes;
}

// Converted in pieces, however small, a text gives exactly the units of its conversion in one go.
TEST(SubjectUnits, PiecesGiveTheUnitsOfTheWholeText) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = RandomCp936(random, 1 + random() % 600);
        const std::u16string whole = SubjectUnits(Text::FromBytes(bytes));
        for (std::size_t piece : {1u, 2u, 7u, 64u}) {
            std::string copy = bytes;
            ASSERT_EQ(SubjectUnits(std::move(copy), piece), whole)
                << "piece " << piece << ", round " << round;
        }
    }
}

// A large page given up to the matcher matches as the same page kept by its owner.
TEST(SubjectUnits, AGivenUpPageMatchesAsAKeptOne) {
    std::vector<std::string> blocks;
    std::string utf8;
    for (int i = 0; utf8.size() < 3 * kSubjectPieceBytes; ++i) {
        const std::string n = std::to_string(i);
        blocks.push_back(testing::DetailBlock({"公司" + n, "联系人" + n, "电话" + n, "手机" + n, "传真" + n,
                                               "mail" + n + "@example.com", "地址" + n},
                                              "\n\t"));
        utf8 += blocks.back();
    }
    const Text kept = Utf8Text(testing::DetailPage(blocks));
    const Text pattern = Utf8Text(testing::kDetailPattern);
    RegexMatcher byReference;
    RegexMatcher byMove;
    ASSERT_TRUE(byReference.ExecutePattern(pattern, kept));
    ASSERT_TRUE(byMove.ExecutePattern(pattern, Text(kept)));
    ASSERT_EQ(byReference.MatchCount(), static_cast<int>(blocks.size()));
    ASSERT_EQ(byMove.MatchCount(), byReference.MatchCount());
    for (int match = 1; match <= byReference.MatchCount(); match += 37) {
        for (int group = 1; group <= 7; ++group)
            EXPECT_EQ(byMove.SubMatchText(match, group), byReference.SubMatchText(match, group));
    }
}

}  // namespace
}  // namespace tarvolin
