// The schema brought forward: from every earlier version to the current one, all at once or not
// at all, and never backward.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

// The store's own steps and one more, as the next release will add.
std::vector<SchemaStep> WithStep(const char* sql) {
    std::vector<SchemaStep> steps(HarvestSchema().begin(), HarvestSchema().end());
    steps.push_back({static_cast<int>(steps.size()) + 1, sql});
    return steps;
}

const int kCurrent = HarvestSchema().back().version;

RunId StoreSomeRows(const std::string& path) {
    HarvestStore store;
    EXPECT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const RunId run = store.BeginRun(Utf8Text("机械"), "http://127.0.0.1:8418");
    for (int i = 0; i < 3; ++i)
        store.AppendRow(run, i, SampleUrl(i), SampleFields(i));
    store.EndRun(run, RunOutcome::Finished);
    return run;
}

TEST_F(StoreTest, StoreOfEveryEarlierVersionIsBroughtForward) {
    for (int version = 1; version <= kCurrent; ++version) {
        SCOPED_TRACE(version);
        std::filesystem::remove_all(scratch.path() + "/data");
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        std::string sql;
        for (int step = 0; step < version; ++step)
            sql += HarvestSchema()[step].sql;
        ASSERT_EQ(Shell(path, sql + "; PRAGMA user_version = " + std::to_string(version)), "");

        HarvestStore store;
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
        EXPECT_EQ(Shell(path, "PRAGMA user_version"), std::to_string(kCurrent));
        const RunId run = store.BeginRun(Utf8Text("机械"), "site");
        EXPECT_TRUE(store.AppendRow(run, 0, SampleUrl(0), SampleFields(0))) << store.LastError();
        EXPECT_EQ(RowsOf(store, run).size(), 1u);
    }
}

TEST_F(StoreTest, NextStepKeepsEveryRowAndTheOldProgramThenOnlyReads) {
    const RunId run = StoreSomeRows(path);
    const std::string columns =
        "SELECT run, position, detail_url, company, contact, telephone, mobile, fax, email, address, "
        "harvested "
        "FROM run_rows";
    const std::string rows = Shell(path, columns);
    const std::vector<SchemaStep> next = WithStep(
        "ALTER TABLE run_rows ADD COLUMN note TEXT NOT NULL DEFAULT '';"
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);");
    {
        HarvestStore store(next);
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
        EXPECT_EQ(Shell(path, "PRAGMA user_version"), std::to_string(kCurrent + 1));
        EXPECT_EQ(Shell(path, columns), rows);
        EXPECT_EQ(RowsOf(store, run).size(), 3u);
        EXPECT_TRUE(store.AppendRow(run, 3, SampleUrl(3), SampleFields(3))) << store.LastError();
    }
    HarvestStore old;
    EXPECT_EQ(old.Open(path).kind, StoreOpening::ReadOnlyNewer);
    EXPECT_EQ(RowsOf(old, run).size(), 4u);
}

TEST_F(StoreTest, FailingStepLeavesTheStoreAsItWas) {
    const RunId run = StoreSomeRows(path);
    // The first statement would succeed; the second cannot, and the first must not stay.
    const std::vector<SchemaStep> broken =
        WithStep("CREATE TABLE notes (id INTEGER); CREATE TABLE runs (x);");
    {
        HarvestStore store(broken);
        const StoreOpening opening = store.Open(path);
        EXPECT_EQ(opening.kind, StoreOpening::Failed);
        EXPECT_NE(opening.detail.find("step " + std::to_string(kCurrent + 1)), std::string::npos)
            << opening.detail;
    }
    EXPECT_EQ(Shell(path, "PRAGMA user_version; SELECT count(*) FROM sqlite_master WHERE name = 'notes'"),
              std::to_string(kCurrent) + "\n0");
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    EXPECT_EQ(RowsOf(store, run).size(), 3u);
}

}  // namespace
}  // namespace tarvolin::test
