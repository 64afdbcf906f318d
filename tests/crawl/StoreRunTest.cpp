// Runs with the harvest store: what the list shows is what the store holds, each run with its
// outcome; a store that fails never holds up the harvest.
#include <unistd.h>

#include <filesystem>

#include "RunFixture.h"
#include "crawl/RunRecording.h"

namespace tarvolin::testing {
namespace {

class StoreRunTest : public RunFixture {
protected:
    void TearDown() override {
        RunFixture::TearDown();
        SetHarvestStore(nullptr);
        std::filesystem::remove_all(folder_);
    }

    std::shared_ptr<HarvestStore> UseStoreAt(const std::string& path) {
        auto store = std::make_shared<HarvestStore>();
        opening = store->Open(path);
        SetHarvestStore(store);
        return store;
    }
    std::string StorePath() const { return (folder_ / "harvest.sqlite3").string(); }

    StoreOpening opening;

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("tarvolin-store-run-" + std::to_string(::getpid()));
};

std::vector<std::vector<std::string>> StoredRows(HarvestStore& store, RunId run) {
    std::vector<std::vector<std::string>> rows;
    store.ForEachRow(run, [&](const StoredRow& row) {
        rows.emplace_back(row.fieldsUtf8.begin(), row.fieldsUtf8.end());
        return true;
    });
    return rows;
}

TEST_F(StoreRunTest, EveryListedRowIsStoredAndEachRunKeepsItsOutcome) {
    const std::shared_ptr<HarvestStore> store = UseStoreAt(StorePath());
    ASSERT_EQ(opening.kind, StoreOpening::Ok);

    StartAndFinish("灯具@pages=2");
    const std::vector<std::vector<std::string>> listed = controls.Utf8Rows();
    StartAndFinish("@none");

    site.HoldDetail(site.DetailRequests() + 3);
    controls.SetKeyword(U("停止@total=10"));
    StartSearch(controls);
    ASSERT_TRUE(site.WaitForHeld());
    StopSearch(controls);
    ASSERT_TRUE(WaitUntil(RunEnded));
    site.Release();

    const std::vector<RunRecord> runs = store->Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(TextToUtf8(runs[0].keyword), "灯具@pages=2");
    EXPECT_EQ(runs[0].site, site.Address());
    EXPECT_EQ(runs[0].outcome, RunOutcome::Finished);
    EXPECT_EQ(StoredRows(*store, runs[0].id), listed) << "stored in list order";
    EXPECT_EQ(runs[1].outcome, RunOutcome::NoResults);
    EXPECT_EQ(runs[1].rowCount, 0);
    EXPECT_EQ(runs[2].outcome, RunOutcome::Stopped);
    EXPECT_EQ(runs[2].rowCount, 2);

    // Clearing the list leaves the store alone.
    controls.DeleteAllRows();
    EXPECT_EQ(store->Runs()[0].rowCount, static_cast<long long>(listed.size()));
}

// A store that cannot be written: every row still reaches the list, and the user is told once
// per run, on a box that does not hold the run up.
TEST_F(StoreRunTest, AFailingStoreIsToldOnceAndTheHarvestGoesOn) {
    UseStoreAt("/proc/tarvolin-no-such-folder/harvest.sqlite3");
    ASSERT_EQ(opening.kind, StoreOpening::Failed);

    StartAndFinish("灯具@pages=2");
    auto rows = controls.Utf8Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, SiteRows("灯具@pages=2"));
    ASSERT_TRUE(WaitUntil([&] { return controls.BoxTexts().size() == 2; }));
    int warnings = 0;
    for (const std::string& text : controls.BoxTexts())
        warnings += text.rfind("本次搜索的数据无法保存到数据库", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace tarvolin::testing
