// Runs with the harvest store: what the list shows is what the store holds, each run with its
// outcome; a store that fails never holds up the harvest.
#include <unistd.h>

#include <filesystem>

#include "RunFixture.h"
#include "crawl/Recovery.h"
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

// Interrupted runs whose rows cannot be read when the user asks for them back: the user is told
// why, in the words the history uses, instead of getting an empty list without a word.
TEST_F(StoreRunTest, InterruptedRunsThatCannotBeReadBackAreTold) {
    {
        HarvestStore crashed;  // goes without ending its run, as a killed program does
        ASSERT_EQ(crashed.Open(StorePath()).kind, StoreOpening::Ok);
        const RunId run = crashed.BeginRun(Utf8Text("灯具"), site.Address());
        StoredFields fields;
        fields[0] = Utf8Text("深圳市某某公司");
        ASSERT_TRUE(crashed.AppendRow(run, 1, Utf8Text("http://site/1"), fields));
    }
    // The runs are still listed, but their rows no longer read.
    std::vector<SchemaStep> steps(HarvestSchema().begin(), HarvestSchema().end());
    steps.push_back(
        {steps.back().version + 1, "ALTER TABLE run_rows RENAME COLUMN company TO company_moved"});
    HarvestStore store(steps);
    ASSERT_EQ(store.Open(StorePath()).kind, StoreOpening::Ok);
    ASSERT_EQ(store.RunsToOffer().value_or(std::vector<RunRecord>()).size(), 1u);

    controls.QueueAnswer(BoxAnswer::Yes);
    OfferInterruptedRuns(controls, store);
    const std::vector<MessageBoxSpec> boxes = controls.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].buttons, BoxButtons::YesNo);
    const std::string told = TextToUtf8(boxes[1].text);
    EXPECT_EQ(told.rfind("无法读取数据库：", 0), 0u) << told;
    EXPECT_NE(told.find("company"), std::string::npos) << "with the store's reason: " << told;
    EXPECT_EQ(boxes[1].icon, BoxIcon::Exclamation);
    EXPECT_EQ(controls.RowCount(), 0);
    EXPECT_EQ(store.RunsToOffer().value_or(std::vector<RunRecord>()).size(), 1u)
        << "rows that never came are offered again";
}

// Runs that cannot be listed may be runs to offer: said, not passed over as none.
TEST_F(StoreRunTest, RunsThatCannotBeListedAreToldNotPassedOver) {
    {
        HarvestStore first;
        ASSERT_EQ(first.Open(StorePath()).kind, StoreOpening::Ok);
        ASSERT_NE(first.BeginRun(Utf8Text("灯具"), site.Address()), 0);
    }
    std::vector<SchemaStep> steps(HarvestSchema().begin(), HarvestSchema().end());
    steps.push_back({steps.back().version + 1, "ALTER TABLE runs RENAME COLUMN keyword TO keyword_moved"});
    HarvestStore store(steps);
    ASSERT_EQ(store.Open(StorePath()).kind, StoreOpening::Ok);
    EXPECT_FALSE(store.RunsToOffer().has_value());

    OfferInterruptedRuns(controls, store);
    const std::vector<MessageBoxSpec> boxes = controls.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string told = TextToUtf8(boxes[0].text);
    EXPECT_EQ(told.rfind("无法读取数据库：", 0), 0u) << told;
    EXPECT_NE(told.find("keyword"), std::string::npos) << "with the store's reason: " << told;
}

}  // namespace
}  // namespace tarvolin::testing
