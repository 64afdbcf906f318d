#pragma once

#include <cstddef>

namespace tarvolin::platform {

// Gives the whole memory pages inside [begin, begin + length) back to the system while the block
// they belong to stays allocated: a large buffer that is read front to back can so shrink as it
// is consumed. The bytes of those pages read as zeros afterwards; the partial pages at either end
// are kept as they are.
void DiscardPages(char* begin, std::size_t length);

// Gives the memory the allocator holds free back to the system, after a large block of work
// whose pieces would otherwise stay resident.
void ReturnFreeMemory();

}  // namespace tarvolin::platform
