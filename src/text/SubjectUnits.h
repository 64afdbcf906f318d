#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace tarvolin {

// True when every byte is below 0x80: code page 936 text of ASCII only, whose bytes are its units,
// so the regex engine can read it as it is.
bool IsAsciiOnly(std::string_view bytes);

// The UTF-16 units of a Text (code page 936), as the regex engine reads its subject.
std::u16string SubjectUnits(const Text& text);

// The same for a text given up by its owner. A large text is converted piece by piece, and the
// memory of each piece goes back to the system once it is converted, so that the text and its
// units (up to twice its size) never sit side by side in full. Pieces end right after a byte below
// 0x40, which code page 936 never uses inside a two-byte character, so the units are exactly those
// of the whole text converted at once.
inline constexpr std::size_t kSubjectPieceBytes = 1 << 18;
std::u16string SubjectUnits(std::string&& bytes, std::size_t pieceBytes = kSubjectPieceBytes);

}  // namespace tarvolin
