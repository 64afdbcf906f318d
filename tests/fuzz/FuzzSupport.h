#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: reading fields out of the fuzzer's bytes, and the invariant
// check that stops the run, naming the input when one is being replayed.
namespace tarvolin::fuzz {

// The fuzzer's bytes as fields. Texts are cut from the front at zero bytes (no Text holds one),
// numbers are taken from the back, so a text that grows does not shift the numbers and a seed
// file reads as its texts followed by a few bytes of settings.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

    // The bytes up to the next zero byte, without it; everything left when there is none.
    std::string_view Field();
    // A number in [lo, hi] (lo <= hi) made of as many bytes from the back as the range needs; lo
    // when none are left.
    int Number(int lo, int hi);
    bool Flag() { return Number(0, 1) == 1; }
    // The bytes not yet taken.
    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

// Whether the bytes hold a CR or an LF: what no header line or URL we send may hold.
inline bool HasLineBreak(std::string_view bytes) {
    return bytes.find_first_of("\r\n") != std::string_view::npos;
}

// The bytes with ASCII letters in lower case, as header names and schemes compare.
inline std::string Lower(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return out;
}

// Names the input being replayed, for the message of a failed check.
void SetInputName(std::string name);

[[noreturn]] void Fail(const char* condition, const char* file, int line);

}  // namespace tarvolin::fuzz

// An invariant of the code under test; a violation ends the run as a finding.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::tarvolin::fuzz::Fail(#condition, __FILE__, __LINE__))
