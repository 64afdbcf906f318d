/*
 * Reads fields out of the fuzzer's bytes and reports broken invariants: Field consumes texts from
 * the front, Number consumes bytes from the back, and Fail prints the condition with the name
 * SetInputName stored, then aborts.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tarvolin::fuzz {

namespace {

std::string& InputName() {
    static std::string name;
    return name;
}

}  // namespace

std::string_view Input::Field() {
    const std::size_t zero = bytes_.find('\0');
    const std::string_view field = bytes_.substr(0, zero);
    // Drops the zero byte as well, so the next Field starts just after it.
    bytes_.remove_prefix(zero == std::string_view::npos ? bytes_.size() : zero + 1);
    return field;
}

int Input::Number(int lo, int hi) {
    const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    std::uint64_t raw = 0;
    // One byte is taken per factor of 256 the range needs: for range 3 one byte is read, so 0xFF
    // gives lo + 255 % 3 = lo.
    for (std::uint64_t span = 1; span < range && !bytes_.empty(); span <<= 8) {
        raw = (raw << 8) | static_cast<unsigned char>(bytes_.back());
        bytes_.remove_suffix(1);
    }
    return static_cast<int>(lo + static_cast<std::int64_t>(raw % range));
}

void SetInputName(std::string name) {
    InputName() = std::move(name);
}

void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s%s%s\n", file, line, condition,
                 InputName().empty() ? "" : "\n  input: ", InputName().c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarvolin::fuzz
