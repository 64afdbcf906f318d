#include "text/SubjectUnits.h"

#include <algorithm>
#include <vector>

#include "platform/Codepage.h"
#include "platform/MemoryPages.h"

namespace tarvolin {

namespace {

// Every unit stands for at least one byte, so the byte count is room enough.
void AppendUnits(std::u16string& units, const char* bytes, std::size_t length) {
    if (length == 0) return;
    const std::size_t before = units.size();
    units.resize(before + length);
    const int written = platform::MultiByteToWideChar(platform::kCpGbk, 0, bytes, static_cast<int>(length),
                                                      units.data() + before, static_cast<int>(length));
    units.resize(before + (written > 0 ? static_cast<std::size_t>(written) : 0));
}

// Where the piece that starts at from ends: just after the first byte below 0x40 at or past
// from + pieceBytes, or at the end of the text.
std::size_t PieceEnd(const std::string& bytes, std::size_t from, std::size_t pieceBytes) {
    for (std::size_t i = from + pieceBytes; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x40) return i + 1;
    }
    return bytes.size();
}

}  // namespace

bool IsAsciiOnly(std::string_view bytes) {
    // Or-ed a block at a time, which the compiler vectorises, and a block is small enough that a
    // text with an early non-ASCII byte is not read to its end.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t from = 0; from < bytes.size(); from += kBlock) {
        const std::size_t end = std::min(bytes.size(), from + kBlock);
        unsigned char any = 0;
        for (std::size_t i = from; i < end; ++i)
            any |= static_cast<unsigned char>(bytes[i]);
        if (any & 0x80) return false;
    }
    return true;
}

std::u16string SubjectUnits(const Text& text) {
    std::u16string units;
    AppendUnits(units, text.c_str(), text.bytes().size());
    return units;
}

std::u16string SubjectUnits(std::string&& bytes, std::size_t pieceBytes) {
    std::string owned = std::move(bytes);
    std::u16string units;
    if (owned.size() <= pieceBytes) {
        AppendUnits(units, owned.data(), owned.size());
        return units;
    }
    // Reserved, not filled: the pages of the units come into use only as pieces are written.
    units.reserve(owned.size());
    for (std::size_t from = 0; from < owned.size();) {
        const std::size_t end = PieceEnd(owned, from, pieceBytes);
        AppendUnits(units, owned.data() + from, end - from);
        platform::DiscardPages(owned.data(), end);
        from = end;
    }
    return units;
}

}  // namespace tarvolin
