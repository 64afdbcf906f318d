#include "web/BodyText.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/Codepage.h"

namespace tarvolin {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the bytes that may still be waiting for the rest of their sequence begin: at the last
// byte that starts a sequence of its own, well-formed or not, among the last four (no sequence is
// longer). When all four are continuation bytes, nothing can be waiting.
std::size_t OpenTail(std::string_view utf8) {
    if (utf8.empty() || static_cast<unsigned char>(utf8.back()) < 0x80) return utf8.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, utf8.size()); ++back) {
        if (!IsContinuation(utf8[utf8.size() - back])) return utf8.size() - back;
    }
    return utf8.size();
}

// The UTF-16 units of a piece, kept between pieces and requests so that each piece does not
// allocate them again.
std::u16string& Scratch() {
    thread_local std::u16string units;
    return units;
}

}  // namespace

Utf8BodyDecoder::Utf8BodyDecoder(std::size_t expectedBytes) {
    // Code page 936 never takes more bytes for a character than UTF-8 does, so this is the most the
    // text can need; pages of it that the text does not fill are never touched.
    try {
        text_.reserve(expectedBytes);
    } catch (const std::bad_alloc&) {
        // Where the system will not promise that much at once, the text grows as it comes.
    } catch (const std::length_error&) {
    }
}

void Utf8BodyDecoder::Add(std::string_view utf8) {
    if (ended_) return;
    if (const std::size_t zero = utf8.find('\0'); zero != std::string_view::npos) {
        utf8 = utf8.substr(0, zero);
        ended_ = true;
    }
    if (!carry_.empty()) {
        // The waiting sequence takes the continuation bytes that follow, up to four bytes in all;
        // it ends at the next byte that starts a sequence, or there.
        std::size_t taken = 0;
        while (taken < utf8.size() && carry_.size() + taken < 4 && IsContinuation(utf8[taken]))
            ++taken;
        carry_.append(utf8.substr(0, taken));
        utf8.remove_prefix(taken);
        if (utf8.empty() && carry_.size() < 4 && !ended_) return;  // still waiting
        Decode(carry_);
        carry_.clear();
    }
    const std::size_t end = ended_ ? utf8.size() : OpenTail(utf8);
    Decode(utf8.substr(0, end));
    carry_.assign(utf8.substr(end));
}

void Utf8BodyDecoder::Decode(std::string_view complete) {
    if (complete.empty()) return;
    const int length = static_cast<int>(complete.size());
    std::u16string& units = Scratch();
    if (units.size() < complete.size()) units.resize(complete.size());  // a unit for each byte at most
    const int written =
        platform::MultiByteToWideChar(platform::kCpUtf8, 0, complete.data(), length, units.data(), length);
    if (written < 1) return;
    // Never more bytes than the UTF-8 it came from (see above).
    const std::size_t before = text_.size();
    text_.resize(before + complete.size());
    const int bytes = platform::WideCharToMultiByte(platform::kCpGbk, 0, units.data(), written,
                                                    text_.data() + before, length);
    text_.resize(before + static_cast<std::size_t>(std::max(bytes, 0)));
    if (units.size() > 2 * kBodyPieceBytes) std::u16string().swap(units);  // keep no large scratch
}

Text Utf8BodyDecoder::Finish() && {
    Decode(carry_);
    carry_.clear();
    // A body much shorter than announced leaves no large block behind it.
    if (text_.capacity() > 2 * text_.size() + kBodyPieceBytes) text_.shrink_to_fit();
    return Text::FromBytesUnchecked(std::move(text_));
}

Text Utf8BodyText(std::string_view utf8, std::size_t pieceBytes) {
    Utf8BodyDecoder decoder(std::min(utf8.size(), utf8.find('\0')));
    const std::size_t step = std::max<std::size_t>(pieceBytes, 1);
    for (std::size_t from = 0; from < utf8.size(); from += step)
        decoder.Add(utf8.substr(from, step));
    return std::move(decoder).Finish();
}

}  // namespace tarvolin
