#pragma once

#include <cstddef>
#include <string_view>

#include "text/Text.h"

namespace tarvolin {

// The size of the pieces a body is decoded in.
inline constexpr std::size_t kBodyPieceBytes = 64 * 1024;

// A UTF-8 body as Text, up to its first zero byte: the same Text as Utf8ToGbk of the whole body,
// decoded piece by piece so that a large body never needs its UTF-16 form whole beside it. Pieces
// end only where a character (or an ill-formed sequence) ends.
Text Utf8BodyText(std::string_view utf8, std::size_t pieceBytes = kBodyPieceBytes);

}  // namespace tarvolin
