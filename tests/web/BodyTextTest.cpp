// A body decoded piece by piece reads exactly as the whole body decoded at once.

#include <gtest/gtest.h>

#include <random>

#include "WebTestSupport.h"
#include "text/Encodings.h"
#include "web/BodyText.h"

namespace tarvolin::test {
namespace {

// The reference: the whole body through Utf8ToGbk in one call, which every piecewise decode must
// equal byte for byte.
Text WholeAtOnce(const std::string& utf8) {
    return Utf8ToGbk(Bytes(utf8));
}

// 20000 bytes without a zero; half of them past ASCII, so that pieces often end in the middle of
// something.
std::string RandomBody(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string body;
    for (int i = 0; i < 20000; ++i) {
        const int b = byte(random);
        // Values 1 to 39 become 'a', so no zero byte ever ends the body early. Values 128 to 255
        // are about half of the 255, which puts many cuts inside sequences.
        body += static_cast<char>(b < 40 ? 'a' : b);
    }
    return body;
}

// Piece sizes 1 to 9 put cuts at every offset inside sequences of up to four bytes. The last call
// checks the default piece size as well.
TEST(Utf8BodyText, PiecesEndOnlyWhereASequenceEnds) {
    const std::pair<const char*, std::string> bodies[] = {
        {"ASCII", "<p>plain page</p>"},
        {"two-, three- and four-byte characters", "\xC2\xA7 公司名称：测试 \xF0\x9F\x98\x80 end"},
        {"truncated sequences",
         "a\xE4\xB8"
         "b\xF0\x9F\x98"
         "c\xE4"},
        {"runs of stray continuation bytes", "x\x80\x80\x80\x80\x80\x80y\xBF\xBF"},
        {"lead bytes without continuations", "\xE4\xE4\xE4\xF0\xC2 \xFF\xFE\xC0\xAF"},
        {"overlong and surrogate forms", "\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80z"},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        const Text expected = WholeAtOnce(body);
        for (std::size_t piece = 1; piece <= 9; ++piece) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(Utf8BodyText(body, piece), expected);
        }
        EXPECT_EQ(Utf8BodyText(body), expected);
    }
}

TEST(Utf8BodyText, RandomBytesReadAsTheWholeDoes) {
    std::mt19937 random(11);
    const std::string body = RandomBody(random);
    const Text expected = WholeAtOnce(body);
    ASSERT_FALSE(expected.empty());
    for (const std::size_t piece :
         {std::size_t{4}, std::size_t{5}, std::size_t{7}, std::size_t{13}, std::size_t{1000}}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(Utf8BodyText(body, piece), expected);
    }
}

// Decoding stops at the first zero byte, so "c\0def" reads as "ab中c". The explicit length 8 is
// what keeps the zero inside the std::string. A leading zero or an empty body gives empty Text.
TEST(Utf8BodyText, EndsAtTheFirstZeroByte) {
    const std::string body(
        "ab\xE4\xB8\xAD"
        "c\0def",
        8);
    EXPECT_EQ(Utf8BodyText(body, 4), "ab中c"_t);
    EXPECT_EQ(Utf8BodyText(std::string("\0x", 2)), Text());
    EXPECT_EQ(Utf8BodyText(""), Text());
}

// As a body arrives from the network: pieces of any size, cut anywhere.
TEST(Utf8BodyDecoder, PiecesOfAnySizeReadAsTheWholeDoes) {
    std::mt19937 random(5);
    const std::string body = RandomBody(random) + "\xE4\xB8\xAD\xE6\x96\x87";
    const Text expected = WholeAtOnce(body);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The first ten rounds feed 0 to 6 bytes per Add, including empty Adds; later rounds feed
        // up to 3000.
        std::uniform_int_distribution<std::size_t> size(0, round < 10 ? 6 : 3000);
        Utf8BodyDecoder decoder;
        for (std::size_t from = 0; from < body.size();) {
            const std::size_t n = size(random);
            decoder.Add(std::string_view(body).substr(from, n));
            from += n;
        }
        EXPECT_EQ(std::move(decoder).Finish(), expected);
    }
    // A three-byte character split across two Adds is joined. The zero in the second piece ends
    // the text, so "zz" and the later "more" are dropped.
    Utf8BodyDecoder cut;
    cut.Add("ab\xE4\xB8");
    cut.Add(std::string_view("\xAD\0zz", 4));
    cut.Add("more");
    EXPECT_EQ(std::move(cut).Finish(), "ab中"_t);
}

}  // namespace
}  // namespace tarvolin::test
