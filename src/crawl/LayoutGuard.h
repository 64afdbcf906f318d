#pragma once

#include <mutex>

namespace tarvolin {

// Notices that the site's company pages no longer have the layout the detail pattern reads: the
// first kFirstPages company pages of a run that answered all lack the head block, or kInARow
// such pages come one after another at any point. Pages that failed are not shown to it.
class LayoutGuard {
public:
    static constexpr int kFirstPages = 10;
    static constexpr int kInARow = 50;

    // One company page that answered, with or without the head block. True exactly once: on the
    // page that shows the layout has changed.
    bool Fires(bool headBlock);
    bool Fired() const;

private:
    mutable std::mutex mutex_;
    int answered_ = 0;
    int withoutHead_ = 0;  // in a row, up to this page
    bool fired_ = false;
};

}  // namespace tarvolin
