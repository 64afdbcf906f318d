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
    // Copies the store's own steps so one can be added without touching HarvestSchema; the added
    // step takes the count of steps plus one as its version, which the tests below expect to equal
    // kCurrent + 1.
    std::vector<SchemaStep> steps(HarvestSchema().begin(), HarvestSchema().end());
    steps.push_back({static_cast<int>(steps.size()) + 1, sql});
    return steps;
}

// The version the store's own steps end at; each test compares user_version against it.
const int kCurrent = HarvestSchema().back().version;

// Makes a store holding one finished run with three rows at positions 0 to 2 and returns its id.
// It uses EXPECT rather than ASSERT because the function returns a value.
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
    // For each version v, the file is built by hand from the first v steps' SQL and stamped with
    // user_version v, and Open must bring it to kCurrent. The last pass, v = kCurrent, checks that
    // a store already current opens as it is.
    for (int version = 1; version <= kCurrent; ++version) {
        SCOPED_TRACE(version);
        // Clears what the previous pass left, so each version starts from no file at all.
        std::filesystem::remove_all(scratch.path() + "/data");
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        std::string sql;
        for (int step = 0; step < version; ++step)
            sql += HarvestSchema()[step].sql;
        ASSERT_EQ(Shell(path, sql + "; PRAGMA user_version = " + std::to_string(version)), "");

        HarvestStore store;
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
        // Shell reads the version through its own connection while the store still holds the file
        // open.
        EXPECT_EQ(Shell(path, "PRAGMA user_version"), std::to_string(kCurrent));
        const RunId run = store.BeginRun(Utf8Text("机械"), "site");
        EXPECT_TRUE(store.AppendRow(run, 0, SampleUrl(0), SampleFields(0))) << store.LastError();
        // A write and a read after the upgrade show that the schema itself works, not only that
        // the version number moved.
        EXPECT_EQ(RowsOf(store, run).size(), 1u);
    }
}

TEST_F(StoreTest, NextStepKeepsEveryRowAndTheOldProgramThenOnlyReads) {
    const RunId run = StoreSomeRows(path);
    const std::string columns =
        "SELECT run, position, detail_url, company, contact, telephone, mobile, fax, email, address, "
        "harvested "
        "FROM run_rows";
    // Every original column's text is taken before the extra step, so the same query afterwards
    // proves the ALTER kept each value.
    const std::string rows = Shell(path, columns);
    const std::vector<SchemaStep> next = WithStep(
        "ALTER TABLE run_rows ADD COLUMN note TEXT NOT NULL DEFAULT '';"
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);");
    {
        // A store given the extended steps stands in for the next release; the file is at
        // kCurrent, so only the one added step runs.
        HarvestStore store(next);
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
        EXPECT_EQ(Shell(path, "PRAGMA user_version"), std::to_string(kCurrent + 1));
        EXPECT_EQ(Shell(path, columns), rows);
        EXPECT_EQ(RowsOf(store, run).size(), 3u);
        EXPECT_TRUE(store.AppendRow(run, 3, SampleUrl(3), SampleFields(3))) << store.LastError();
    }
    HarvestStore old;
    // The default store finds a user_version above its own and opens read-only instead of failing
    // or stepping back. It still reads all four rows, including the one the newer store appended.
    EXPECT_EQ(old.Open(path).kind, StoreOpening::ReadOnlyNewer);
    EXPECT_EQ(RowsOf(old, run).size(), 4u);
}

TEST_F(StoreTest, FailingStepLeavesTheStoreAsItWas) {
    const RunId run = StoreSomeRows(path);
    // The first statement would succeed; the second cannot, and the first must not stay.
    const std::vector<SchemaStep> broken =
        WithStep("CREATE TABLE notes (id INTEGER); CREATE TABLE runs (x);");
    {
        // The broken step's first statement creates notes; the second fails because runs already
        // exists.
        HarvestStore store(broken);
        const StoreOpening opening = store.Open(path);
        EXPECT_EQ(opening.kind, StoreOpening::Failed);
        // The failure names the step by its version, for example "step 6" when kCurrent is 5.
        EXPECT_NE(opening.detail.find("step " + std::to_string(kCurrent + 1)), std::string::npos)
            << opening.detail;
    }
    // Expects "kCurrent\n0": the version did not move, and the notes table made by the first
    // statement was rolled back with the failed second.
    EXPECT_EQ(Shell(path, "PRAGMA user_version; SELECT count(*) FROM sqlite_master WHERE name = 'notes'"),
              std::to_string(kCurrent) + "\n0");
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    EXPECT_EQ(RowsOf(store, run).size(), 3u);
}

// A store of the first release, with runs and rows in it, comes forward in place: rows, ids and
// references kept, each run's count of rows filled in, a forgotten run's id still never reused,
// and the new outcome and failures accepted.
TEST_F(StoreTest, FirstReleaseStoreWithRowsIsBroughtForwardInPlace) {
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    // Only the first step's schema, so every later step runs over real rows.
    const std::string v1 = std::string(HarvestSchema()[0].sql) + "; PRAGMA user_version = 1;";
    // Three runs are inserted and the third is deleted, so id 3 has been handed out and then
    // forgotten.
    std::string fill =
        "INSERT INTO runs (keyword, site, started, ended, outcome, pid, offered) VALUES "
        "('灯具', 's', 1700000000000, 1700000060000, 'finished', 1, 0), "
        "('机械', 's', 1700000100000, NULL, 'interrupted', 2, 1), "
        "('forgotten', 's', 1700000200000, 1700000200001, 'stopped', 3, 0);"
        "DELETE FROM runs WHERE id = 3;";
    // Positions 0 to 2 belong to run 1 and positions 3 to 4 to run 2, so the row_count filled in
    // should be 3 and 2.
    for (int i = 0; i < 5; ++i) {
        fill += "INSERT INTO run_rows VALUES (" + std::to_string(i < 3 ? 1 : 2) + ", " + std::to_string(i) +
                ", 'u" + std::to_string(i) + "', '公司', 'c', 't', 'm', 'f', 'e', 'a', 1700000000500);";
    }
    ASSERT_EQ(Shell(path, v1 + fill), "");
    const std::string rows = Shell(path, "SELECT * FROM run_rows ORDER BY rowid");

    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    EXPECT_EQ(Shell(path, "PRAGMA user_version"), std::to_string(kCurrent));
    EXPECT_EQ(Shell(path, "SELECT * FROM run_rows ORDER BY rowid"), rows);
    // The forgotten run is absent, and the counts 3 and 2 come from the rows inserted above.
    EXPECT_EQ(Shell(path, "SELECT id, keyword, outcome, offered, row_count FROM runs ORDER BY id"),
              "1|灯具|finished|0|3\n2|机械|interrupted|1|2");
    // Empty output means no row refers to a missing run after the upgrade.
    EXPECT_EQ(Shell(path, "PRAGMA foreign_key_check"), "");

    const RunId next = store.BeginRun(Utf8Text("新"), "s");
    // Id 3 was used once, so the next run must get 4.
    EXPECT_EQ(next, 4) << "a forgotten run's id came back";
    EXPECT_TRUE(store.AppendRow(next, 1, SampleUrl(1), SampleFields(1)));
    EXPECT_TRUE(store.RecordFailure(next, PageKind::Company, 2, SampleUrl(2), "HTTP 503", 4));
    EXPECT_TRUE(store.EndRun(next, RunOutcome::Failed, "1 个页面获取失败")) << store.LastError();
    const std::vector<RunRecord> runs = store.Runs();
    // Runs 1, 2 and the new run remain; runs[0] is run 1 and runs[2] the new run, so Runs lists
    // them in id order here.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].rowCount, 3);
    EXPECT_EQ(runs[2].outcome, RunOutcome::Failed);
    EXPECT_EQ(runs[2].rowCount, 1);
    EXPECT_EQ(runs[2].failedPages, 1);
    EXPECT_EQ(runs[2].reason, "1 个页面获取失败");

    // The references still hold after the table was made anew: a run takes its rows and failures.
    EXPECT_TRUE(store.Forget(1));
    EXPECT_TRUE(store.Forget(next));
    // Forgetting run 1 takes its three rows and forgetting the new run takes its one row, which
    // leaves run 2's two rows; the new run's only failure goes with it.
    EXPECT_EQ(Shell(path, "SELECT count(*) FROM run_rows"), "2");
    EXPECT_EQ(Shell(path, "SELECT count(*) FROM failures"), "0");
}

// The views show people who open the store times they can read.
TEST_F(StoreTest, ViewsShowLocalTimes) {
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const RunId run = store.BeginRun(Utf8Text("灯具"), "s");
    ASSERT_TRUE(store.AppendRow(run, 1, SampleUrl(1), SampleFields(1)));
    ASSERT_TRUE(store.RecordFailure(run, PageKind::Result, 2, SampleUrl(2), "HTTP 500", 1));
    ASSERT_TRUE(store.EndRun(run, RunOutcome::Failed, "1 个页面获取失败"));
    // The view must turn milliseconds into local time exactly as datetime(started / 1000, ...)
    // does, so the first column reads 1.
    EXPECT_EQ(Shell(path,
                    "SELECT l.started_local = datetime(r.started / 1000, 'unixepoch', 'localtime'), "
                    "l.ended_local IS NOT NULL, l.rows, l.failed_pages, l.outcome, l.reason "
                    "FROM run_list l JOIN runs r USING (id)"),
              "1|1|1|1|failed|1 个页面获取失败");
    // Each underscore in LIKE matches any one character, so only the shape YYYY-MM-DD HH:MM:SS is
    // checked, not the clock value.
    EXPECT_EQ(Shell(path, "SELECT company, harvested_local LIKE '____-__-__ __:__:__' FROM row_list"),
              TextToUtf8(SampleFields(1)[0]) + "|1");
    EXPECT_EQ(Shell(path, "SELECT kind, position, reason FROM failure_list"), "result|2|HTTP 500");
}

}  // namespace
}  // namespace tarvolin::test
