#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace tarvolin {

// The size of the pieces a body is decoded in.
inline constexpr std::size_t kBodyPieceBytes = 64 * 1024;

// A UTF-8 body as Text, up to its first zero byte: the same Text as Utf8ToGbk of the whole body,
// decoded piece by piece so that a large body never needs its UTF-16 form whole beside it. Pieces
// end only where a character (or an ill-formed sequence) ends.
Text Utf8BodyText(std::string_view utf8, std::size_t pieceBytes = kBodyPieceBytes);

// The same, for a body that arrives in pieces of any size: each piece is decoded as it comes (a
// sequence cut at its end waits for the next), so the body itself is never held whole.
class Utf8BodyDecoder {
public:
    // expectedBytes: room to make for the text at once (the body's announced length), or 0.
    explicit Utf8BodyDecoder(std::size_t expectedBytes = 0);
    // Nothing from the first zero byte on counts.
    void Add(std::string_view utf8);
    Text Finish() &&;

private:
    void Decode(std::string_view complete);

    std::string text_;
    std::string carry_;  // the start of a sequence the last piece cut
    bool ended_ = false;
};

}  // namespace tarvolin
