#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvolin {

// A zero-filled block whose failure to grow or shrink is a result, not an exception, so a reader
// can keep what it has when memory runs out. Its size grows in whatever steps the caller asks for;
// underneath, the block is reserved in doubling steps, never past the limit the caller names, so
// that a long run of small steps does not move a large block over and over. What was received is
// handed over without a copy.
class ReceiveBuffer {
public:
    // A fresh zero-filled block; false (and no block) when it cannot be had.
    bool Allocate(std::size_t size);
    // Keeps the bytes that fit and zero-fills new ones; false, with the old block kept, on failure.
    // The block is never reserved past limit (or size, when that is more).
    bool Resize(std::size_t size, std::size_t limit = SIZE_MAX);
    // Room for size bytes without moving the block again; nothing is zero-filled or touched yet.
    bool Reserve(std::size_t size);
    // Back to size zero-filled bytes; on failure there is no block any more.
    void Reset(std::size_t size);
    void Free();
    // The first size bytes, moved out; the buffer has no block afterwards.
    std::string Take(std::size_t size);

    char* data() { return block_.data(); }
    std::size_t size() const { return block_.size(); }
    explicit operator bool() const { return present_; }

private:
    std::string block_;
    bool present_ = false;
};

}  // namespace tarvolin
