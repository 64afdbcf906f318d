/*
 * Hands memory back to the system: whole pages inside a live buffer through madvise, and the
 * allocator's free memory through malloc_trim.
 */
#include "platform/MemoryPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tarvolin::platform {

void DiscardPages(char* begin, std::size_t length) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds begin up and the end down to pages: with 4096-byte pages, begin 5000 and length 10000
    // give 8192 to 12288.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + length) / page * page;
    if (last <= first) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void ReturnFreeMemory() {
    ::malloc_trim(0);
}

}  // namespace tarvolin::platform
