#pragma once

#include <cstddef>
#include <string_view>

// Scanning of protocol text byte by byte. Response headers are bytes in whatever encoding the
// server chose (UTF-8, code page 936 or neither), so the character stepping of Text would let a
// multi-byte character swallow the CR after it. A CR or LF always ends a line here. The protocol
// bytes looked for (CR, LF, ":", ";", "=", "/", space) are never the second byte of a code page 936
// character either, so the same scan serves the program's own Text too.
namespace tarvolin::headerbytes {

inline constexpr std::size_t kNone = std::string_view::npos;

// The first offset at or after from where target starts; kNone when there is none. Letters A-Z and
// a-z match each other when ignoreCase is set.
std::size_t Find(std::string_view text, std::string_view target, std::size_t from, bool ignoreCase);

// The offset of the first CR or LF at or after from; kNone when the line does not end.
std::size_t LineEnd(std::string_view text, std::size_t from);

// Without the spaces and tabs at the start (and at the end).
std::string_view TrimLeadingBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tarvolin::headerbytes
