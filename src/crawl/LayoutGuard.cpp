/*
 * Counts answered company pages under a mutex and fires once when missing head blocks show a
 * changed layout.
 */
#include "crawl/LayoutGuard.h"

namespace tarvolin {

bool LayoutGuard::Fires(bool headBlock) {
    std::lock_guard lock(mutex_);
    ++answered_;
    withoutHead_ = headBlock ? 0 : withoutHead_ + 1;
    // The counters keep going after firing, but it never fires again.
    if (fired_) return false;
    const bool firstAllWithout = answered_ == kFirstPages && withoutHead_ == kFirstPages;
    fired_ = firstAllWithout || withoutHead_ >= kInARow;
    return fired_;
}

bool LayoutGuard::Fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

}  // namespace tarvolin
