#include "web/BodyText.h"

#include <algorithm>
#include <string>

#include "text/Encodings.h"

namespace tarvolin {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the piece that starts at from ends: before a byte that starts a sequence of its own,
// well-formed or not. A byte that is not a continuation byte always does; so does a continuation
// byte after three more, since no sequence is longer than four bytes.
std::size_t PieceEnd(std::string_view utf8, std::size_t from, std::size_t pieceBytes) {
    const std::size_t end = from + std::max<std::size_t>(pieceBytes, 4);
    if (end >= utf8.size()) return utf8.size();
    for (std::size_t back = 0; back < 4; ++back) {
        if (!IsContinuation(utf8[end - back])) return end - back;
    }
    return end;
}

}  // namespace

Text Utf8BodyText(std::string_view utf8, std::size_t pieceBytes) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    // Code page 936 never takes more bytes for a character than UTF-8 does, so this is the most the
    // text can need; pages of it that the text does not fill are never touched.
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t from = 0; from < utf8.size();) {
        const std::size_t end = PieceEnd(utf8, from, pieceBytes);
        text += Utf8ToGbk(Bytes(utf8.data() + from, end - from)).bytes();
        from = end;
    }
    return Text::FromBytesUnchecked(std::move(text));
}

}  // namespace tarvolin
