#include "crawl/RunRecording.h"

#include <optional>

#include "crawl/StoreTexts.h"
#include "platform/ThreadControl.h"
#include "shell/BuildConstants.h"

namespace tarvolin {

namespace {

struct InUse {
    std::mutex mutex;
    std::shared_ptr<HarvestStore> store;
};

InUse& TheStore() {
    static auto* inUse = new InUse();  // threads still running at exit may ask
    return *inUse;
}

}  // namespace

void SetHarvestStore(std::shared_ptr<HarvestStore> store) {
    std::lock_guard lock(TheStore().mutex);
    TheStore().store = std::move(store);
}

std::shared_ptr<HarvestStore> HarvestStoreInUse() {
    std::lock_guard lock(TheStore().mutex);
    return TheStore().store;
}

void CloseHarvestStore() {
    std::shared_ptr<HarvestStore> store;
    {
        std::lock_guard lock(TheStore().mutex);
        store = std::move(TheStore().store);
    }
    if (store) store->Close();
}

std::shared_ptr<RunRecording> RunRecording::Begin(const Text& keyword) {
    std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (!store) return std::shared_ptr<RunRecording>(new RunRecording(nullptr, 0, {}));
    const RunId id = store->BeginRun(keyword, TextToUtf8(SiteAddress()));
    std::string error = id == 0 ? store->LastError() : std::string();
    return std::shared_ptr<RunRecording>(new RunRecording(std::move(store), id, std::move(error)));
}

std::shared_ptr<RunRecording> RunRecording::Resume(RunId run) {
    std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (!store) return nullptr;
    const std::optional<int> lastPosition = store->ResumeRun(run);
    if (!lastPosition) return nullptr;
    return std::shared_ptr<RunRecording>(new RunRecording(std::move(store), run, {}, *lastPosition));
}

bool RunRecording::Save(Controls& controls, const Text& detailUrl, const ResultRow& row) {
    if (!store_) return false;
    if (id_ == 0) {
        WarnOnce(controls, beginError_);
        return false;
    }
    StoredFields fields;
    for (int i = 0; i < ResultRow::kFields; ++i)
        fields[i] = row.fields[i];
    if (store_->AppendRow(id_, ++position_, detailUrl, fields)) return true;
    WarnOnce(controls, store_->LastError());
    return false;
}

void RunRecording::End(RunOutcome outcome) {
    if (!store_ || id_ == 0 || ended_.exchange(true)) return;
    store_->EndRun(id_, outcome);
}

void RunRecording::WarnOnce(Controls& controls, const std::string& reason) {
    if (warned_.exchange(true)) return;
    // A box of its own, so the harvest goes on while it waits; a stop closes it.
    MessageBoxSpec box;
    box.text = RowsNotSavedText(reason);
    box.icon = BoxIcon::Exclamation;
    platform::ControlledThread::Start([&controls, box] { controls.ShowMessage(box); });
}

}  // namespace tarvolin
