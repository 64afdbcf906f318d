#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TextTestSupport.h"
#include "text/TextOps.h"

namespace tarvolin {
namespace {

using testing::B;

TEST(TextToInt, ReadsDecimalAfterFoldingFullWidth) {
    struct Case {
        Text text;
        int expected;
    } cases[] = {
        {B("\xA3\xB1\xA3\xB2"), 12},  // full-width one, two
        {Text(), 0},
        {B("42abc"), 42},
        {B(" \t\n-17"), -17},
        {B("+3"), 3},
        {B("\xA3\xAB"
           "5"),
         5},                          // full-width plus
        {B("\xA3\xAD\xA3\xB5"), -5},  // full-width minus, five
        {B("\xA1\xA1"
           "7"),
         7},  // full-width space is skipped
        {B("\xD6\xD0"
           "7"),
         0},  // another two-byte character is no space
        {B("abc"), 0},
        {B("- 5"), 0},
        {B("3.9"), 3},
        {B("12\xA3"), 12},  // truncated character dropped
        {B("99999999999"), std::numeric_limits<int>::max()},
        {B("-99999999999"), std::numeric_limits<int>::min()},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextToInt(cases[i].text), cases[i].expected);
    }
}

TEST(TextToFloat, ReadsCLocaleDecimalInSinglePrecision) {
    struct Case {
        Text text;
        float expected;
    } cases[] = {
        {B("1.3"), 1.3f},
        {B("  -2.5e2x"), -250.0f},
        {B("\xA3\xB1\xA3\xAE\xA3\xB5"), 1.5f},  // full-width 1.5
        {B(".5"), 0.5f},
        {B("7."), 7.0f},
        {B("3,5"), 3.0f},  // the point, never the comma, separates decimals
        {Text(), 0.0f},
        {B("abc"), 0.0f},
        {B("--1"), 0.0f},
        {B("+-1"), 0.0f},
        {B("1e-5000"), 0.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextToFloat(cases[i].text), cases[i].expected);
    }
    // Two texts "1.3" compare equal after widening, which a double reading would not promise.
    EXPECT_EQ(static_cast<double>(TextToFloat(B("1.3"))), static_cast<double>(1.3f));
    EXPECT_NE(static_cast<double>(TextToFloat(B("1.3"))), 1.3);
    EXPECT_TRUE(std::isinf(TextToFloat(B("1e400"))));
    EXPECT_TRUE(std::isinf(TextToFloat(B("1e99999"))));
}

// Numbers beyond the range of double: overflow or underflow follows the value, not whether the
// text happens to hold "e-". The sign too is that of the number read, as in the C library.
TEST(TextToFloat, RangeAndSignFollowTheValue) {
    const std::string zeros(4940, '0');
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string text;
        float expected;
    } cases[] = {
        {"0." + zeros + "1", 0.0f},            // 1e-4941 written without an exponent
        {"1" + zeros.substr(5) + "e-1", inf},  // 1e4934 written with "e-"
        {"-0." + zeros + "1", -0.0f},
        {"-1" + zeros.substr(5) + "e-1", -inf},
        {"0." + zeros.substr(0, 400) + "1e5", 0.0f},  // 1e-396
        {"1" + zeros.substr(0, 400) + "e-1", inf},    // 1e399
        {"0." + zeros + "1e4945", 10000.0f},          // long forms of ordinary values
        {"1" + zeros.substr(5) + "e-4930", 100000.0f},
        {zeros + "2.5", 2.5f},
        {"1e99999999999999999999999", inf},  // exponents too long for any integer
        {"1e-99999999999999999999999", 0.0f},
        {"0e99999999999999999999999", 0.0f},
        {"3.4028234e38", std::numeric_limits<float>::max()},  // the edges of single precision
        {"3.5e38", inf},
        {"1.5e-45", std::numeric_limits<float>::denorm_min()},
        {"1e-46", 0.0f},
        {"1.7976931348623157e308", inf},  // and of double
        {"1.7976931348623159e308", inf},
        {"4.9e-324", 0.0f},
        {"2e-324", 0.0f},
        {"-0", -0.0f},  // a sign without a number is no negative zero
        {"-", 0.0f},
        {"--1", 0.0f},
        {"- 1", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const float got = TextToFloat(B(c.text));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected));
    }
}

}  // namespace
}  // namespace tarvolin
