// The code-page conversions and UrlEncodeUtf8 over arbitrary bytes, taken as code page 936 text,
// as UTF-8 and as UTF-16 units.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "text/Encodings.h"

namespace tarvolin::fuzz {
namespace {

bool IsText(const Text& text) {
    return text.view().find('\0') == std::string_view::npos;
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = b < 0x80                 ? 1
                                   : b >= 0xC2 && b <= 0xDF ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        char32_t code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are not what we send
}

bool IsKept(char c) {
    return c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void CheckUrlEncoding(const Text& keyword, bool keepUnreserved) {
    const Text encodedText = UrlEncodeUtf8(keyword, keepUnreserved);
    const std::string_view encoded = encodedText.view();
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            FUZZ_CHECK(keepUnreserved && IsKept(encoded[i]));
            decoded += encoded[i];
            continue;
        }
        FUZZ_CHECK(i + 2 < encoded.size());
        const int high = HexValue(encoded[i + 1]);
        const int low = HexValue(encoded[i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        const char byte = static_cast<char>(high * 16 + low);
        FUZZ_CHECK(!keepUnreserved || !IsKept(byte));  // what may stay is never escaped
        decoded += byte;
        i += 2;
    }
    FUZZ_CHECK(decoded == GbkToUtf8(keyword).view());
}

void CheckGbk(const Text& text) {
    const Text utf8 = GbkToUtf8(text);
    FUZZ_CHECK(IsText(utf8) && IsUtf8(utf8.view()));
    FUZZ_CHECK(utf8.empty() == text.empty());

    const Bytes units = GbkToUtf16(text);
    if (text.empty()) {
        FUZZ_CHECK(units.empty());
    } else {
        FUZZ_CHECK(units.size() >= 4 && units.size() % 2 == 0);
        const std::u16string_view wide(reinterpret_cast<const char16_t*>(units.view().data()),
                                       units.size() / 2);
        FUZZ_CHECK(wide.find(u'\0') == wide.size() - 1);  // exactly one zero unit, the terminator
    }
    FUZZ_CHECK(GbkToUtf16Ex(text, false) == units);
    const Bytes bare = GbkToUtf16Ex(text, true);
    FUZZ_CHECK(units.empty() ? bare.empty() : bare.view() == units.view().substr(0, units.size() - 2));

    // Through UTF-8 or UTF-16, back to code page 936: the same text, and stable from then on.
    const Text viaUtf8 = Utf8ToGbk(Bytes(utf8.bytes()));
    FUZZ_CHECK(IsText(viaUtf8));
    FUZZ_CHECK(Utf16ToGbk(units) == viaUtf8);
    FUZZ_CHECK(Utf8ToGbk(Bytes(GbkToUtf8(viaUtf8).bytes())) == viaUtf8);
    if (text.view().find_first_not_of("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
                                      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
                                      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7F") ==
        std::string_view::npos) {
        FUZZ_CHECK(utf8 == text && viaUtf8 == text);  // ASCII is the same in all three
    }
}

void CheckRawBytes(std::string_view raw, int codePage) {
    const Bytes bytes(raw.data(), raw.size());
    const Text fromUtf8 = Utf8ToGbk(bytes);
    FUZZ_CHECK(IsText(fromUtf8));
    // The conversion ends at the first zero byte.
    const std::string_view beforeZero = raw.substr(0, raw.find('\0'));
    FUZZ_CHECK(fromUtf8 == Utf8ToGbk(Bytes(beforeZero.data(), beforeZero.size())));
    FUZZ_CHECK(IsText(Utf16ToGbk(bytes)));
    FUZZ_CHECK(IsText(Utf16ToText(bytes, codePage)));
    const Bytes units = TextToUtf16(Text::FromBytes(raw), codePage);
    FUZZ_CHECK(units.size() % 2 == 0);
    FUZZ_CHECK(units.empty() || units.view().ends_with(std::string_view("\0\0", 2)));
}

}  // namespace
}  // namespace tarvolin::fuzz

// From the back: keepUnreserved and a code page (the system's, 936 or UTF-8); the rest is taken
// as code page 936 text (up to its first zero byte) and as raw bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    Input input(data, size);
    const bool keepUnreserved = input.Flag();
    const int codePages[] = {kCodePageAnsi, kCodePageGbk, kCodePageUtf8};
    const int codePage = codePages[input.Number(0, 2)];
    const std::string_view raw = input.Rest();
    const Text text = Text::FromBytes(raw);
    CheckUrlEncoding(text, keepUnreserved);
    CheckGbk(text);
    CheckRawBytes(raw, codePage);
    return 0;
}
