/*
 * Implements the store's lifetime around one StoreState, and each call takes that state's mutex. A
 * moved-from object has no state: it answers as a store that is not open, and Open makes it a
 * fresh state from the kept schema.
 */
#include "store/HarvestStore.h"

#include <utility>

#include "store/OpenStoreFile.h"
#include "store/StorePaths.h"
#include "store/StoreState.h"

namespace tarvolin {

HarvestStore::HarvestStore(std::span<const SchemaStep> schema)
    : schema_(schema), state_(std::make_unique<store::StoreState>(schema)) {
    // The timeout is kept in the state, so it also applies to any connection that Open makes
    // later.
    state_->busyTimeoutMs = static_cast<int>(kDefaultBusyTimeout.count());
}

HarvestStore::~HarvestStore() = default;
HarvestStore::HarvestStore(HarvestStore&& other) noexcept = default;
HarvestStore& HarvestStore::operator=(HarvestStore&& other) noexcept = default;

std::string HarvestStore::DefaultPath() {
    return store::DefaultStorePath();
}

void HarvestStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->busyTimeoutMs = static_cast<int>(timeout.count());
    // With no open connection only the kept value changes, and Open passes it on.
    if (state_->Db()) sqlite3_busy_timeout(state_->Db(), state_->busyTimeoutMs);
}

StoreOpening HarvestStore::Open(const std::string& path, StoreUse use) {
    if (!state_) state_ = std::make_unique<store::StoreState>(schema_);
    std::lock_guard lock(state_->mutex);
    state_->Close();  // never two connections of one object to one file
    store::OpenedStore opened = store::OpenStoreFile(path, state_->Schema(), state_->busyTimeoutMs, use);
    // The opening result is copied out before the opened store is moved into the state.
    StoreOpening opening = opened.opening;
    state_->Adopt(std::move(opened), path);
    // Only a live connection sweeps runs whose program is gone.
    if (state_->Db()) state_->SweepAbandonedRuns();
    return opening;
}

void HarvestStore::Close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->Close();
}

std::string HarvestStore::LastError() const {
    if (!state_) return "the store was moved to another object";
    std::lock_guard lock(state_->mutex);
    return state_->LastError();
}

}  // namespace tarvolin
