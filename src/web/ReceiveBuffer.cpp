#include "web/ReceiveBuffer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tarvolin {

bool ReceiveBuffer::Allocate(std::size_t size) {
    Free();
    try {
        block_.assign(size, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    present_ = true;
    return true;
}

bool ReceiveBuffer::Resize(std::size_t size, std::size_t limit) {
    if (!present_) return Allocate(size);
    try {
        if (size > block_.capacity()) block_.reserve(std::max(size, std::min(2 * block_.capacity(), limit)));
        // Zeroed when the size takes them in, so that each page is touched once, right before use.
        block_.resize(size, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool ReceiveBuffer::Reserve(std::size_t size) {
    if (!present_) return false;
    try {
        block_.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void ReceiveBuffer::Reset(std::size_t size) {
    // A fresh block rather than a shrunk one: a string keeps its capacity when it shrinks.
    if (!Allocate(size)) Free();
}

void ReceiveBuffer::Free() {
    std::string().swap(block_);
    present_ = false;
}

std::string ReceiveBuffer::Take(std::size_t size) {
    std::string taken;
    taken.swap(block_);
    taken.resize(std::min(size, taken.size()));
    present_ = false;
    return taken;
}

}  // namespace tarvolin
