// The store between processes: a killed program's run, two programs writing at once, a full disk.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

// Finds a run by id in Runs(). On a miss it records a failure together with LastError and returns
// a default record, so the test carries on.
RunRecord RecordOf(HarvestStore& store, RunId run) {
    for (const RunRecord& record : store.Runs())
        if (record.id == run) return record;
    ADD_FAILURE() << "no run " << run << ": " << store.LastError();
    return {};
}

TEST_F(StoreTest, KilledProgramsRunReadsInterruptedAndIsOffered) {
    // The child stores three rows, reports the run id, then pauses so it is alive with the run
    // unfinished. Return values 1 and 2 tell which step failed.
    ForkedChild child([&](ForkedChild& self) {
        HarvestStore store;
        if (store.Open(path).kind != StoreOpening::Ok) return 1;
        const RunId run = store.BeginRun(Utf8Text("机械"), "http://127.0.0.1:8418");
        for (int i = 0; i < 3; ++i)
            if (!store.AppendRow(run, i, SampleUrl(i), SampleFields(i))) return 2;
        self.Report(std::to_string(run));
        ::pause();  // still harvesting when the kill comes
        return 0;
    });
    // If the child failed before reporting, the line does not hold a number, atoll gives 0, and
    // the ASSERT stops the test.
    const RunId run = std::atoll(child.ReadLine().c_str());
    ASSERT_NE(run, 0);

    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    EXPECT_EQ(RecordOf(store, run).outcome, RunOutcome::Running);
    // While the child lives, RunsToOffer gives an engaged but empty list: a running run is not
    // offered.
    EXPECT_EQ(store.RunsToOffer(), std::vector<RunRecord>());

    child.Kill();
    // A child ended by the kill reads -1 here, not an exit code.
    EXPECT_EQ(child.Wait(), -1);
    // The same store, opened before the kill, now sees the run as interrupted without being
    // reopened.
    const RunRecord record = RecordOf(store, run);
    EXPECT_EQ(record.outcome, RunOutcome::Interrupted);
    EXPECT_EQ(record.rowCount, 3);
    ASSERT_EQ(store.RunsToOffer().value_or(std::vector<RunRecord>()).size(), 1u);
    EXPECT_EQ(RowsOf(store, run).size(), 3u);
    // Its lock file went with it.
    for (const std::string& file : scratch.Files())
        EXPECT_EQ(file.find(".locks/"), std::string::npos) << file;
}

// The run's pid is that of the test process, which is alive, yet the run still reads interrupted,
// so a live pid alone does not count as a live run.
TEST_F(StoreTest, LiveProcessIdIsNoProofOfALiveRun) {
    {
        HarvestStore store;
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    }
    // Recorded as running by a program whose process id now belongs to a live one (ours).
    ASSERT_EQ(Shell(path,
                    "INSERT INTO runs (keyword, site, started, outcome, pid) VALUES ('机械', 'site', 0, "
                    "'running', " +
                        std::to_string(::getpid()) + ")"),
              "");
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Interrupted);
}

TEST_F(StoreTest, TwoProgramsMakeAndFillOneStoreSideBySide) {
    constexpr int kRows = 200;
    // Both wait at a gate and open the store (not made yet) at the same moment.
    int gate[2];
    // The pipe is a gate. Each child blocks in read until every write end is closed, and read then
    // returns end of file in both children at once.
    ASSERT_EQ(::pipe(gate), 0);
    auto harvest = [&](ForkedChild& self) {
        ::close(gate[1]);
        char go = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(gate[0], &go, 1);
        HarvestStore store;
        const StoreOpening opening = store.Open(path);
        if (opening.kind != StoreOpening::Ok) {
            self.Report("open: " + opening.detail);
            return 1;
        }
        const RunId run = store.BeginRun(Utf8Text("机械"), "http://127.0.0.1:8418");
        for (int i = 0; i < kRows; ++i)
            if (!store.AppendRow(run, i, SampleUrl(i), SampleFields(i))) {
                self.Report("row " + std::to_string(i) + ": " + store.LastError());
                return 2;
            }
        if (!store.EndRun(run, RunOutcome::Finished)) return 3;
        self.Report("done");
        return 0;
    };
    // The parent closes both ends only after both forks, so neither child's read can return before
    // the other child exists.
    ForkedChild first(harvest), second(harvest);
    ::close(gate[0]);
    ::close(gate[1]);
    EXPECT_EQ(first.ReadLine(), "done");
    EXPECT_EQ(second.ReadLine(), "done");
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    // Two groups, each finished with 200 distinct positions from 0 to 199: no row was lost,
    // duplicated, or written to the other program's run.
    EXPECT_EQ(Shell(path,
                    "SELECT outcome, count(*), count(DISTINCT position), min(position), max(position) "
                    "FROM run_rows JOIN runs ON runs.id = run GROUP BY run"),
              "finished|200|200|0|199\nfinished|200|200|0|199");
}

TEST_F(StoreTest, FullDiskFailsAppendsCleanlyAndLosesNoStoredRow) {
    {
        HarvestStore store;
        ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    }
    ForkedChild child([&](ForkedChild& self) {
        // Past the limit a write fails with EFBIG, as it fails with ENOSPC on a full disk, and this
        // works for root too.
        ::signal(SIGXFSZ, SIG_IGN);
        HarvestStore store;
        if (store.Open(path).kind != StoreOpening::Ok) return 1;
        const RunId run = store.BeginRun(Utf8Text("机械"), "http://127.0.0.1:8418");
        if (!run) return 2;
        // The 512 KiB limit is set only after Open and BeginRun, so those succeed and only appends
        // meet it.
        const rlimit limit{512 * 1024, 512 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        int failures = 0;
        // Stops after 20 failures or 20000 rows; each attempt is reported as "stored i" or "failed
        // i", and each failure is followed by an "error" line.
        for (int i = 0; i < 20000 && failures < 20; ++i) {
            const bool stored = store.AppendRow(run, i, SampleUrl(i), SampleFields(i));
            self.Report((stored ? "stored " : "failed ") + std::to_string(i));
            if (!stored) {
                ++failures;
                self.Report("error " + store.LastError());
            }
        }
        return 0;
    });
    std::set<int> stored;
    int failed = 0;
    std::string error;
    // Reads lines until ReadLine gives an empty one, taken here as the child's end.
    for (std::string line; !(line = child.ReadLine()).empty();) {
        std::istringstream words(line);
        std::string word;
        int position = -1;
        words >> word >> position;
        if (word == "stored") stored.insert(position);
        if (word == "failed") ++failed;
        if (word == "error") error = line;
    }
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_GT(failed, 0) << "the file-size limit never bit";
    EXPECT_FALSE(stored.empty());
    // A line of just "error " would mean LastError was empty after a failed append.
    EXPECT_NE(error, "error ") << "a failed append tells why";

    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    std::set<int> found;
    // Each position must be found once, and the found set must match the reported stored set:
    // failed appends left nothing, and stored ones were not lost.
    ASSERT_TRUE(store.ForEachRow(runs[0].id, [&](const StoredRow& row) {
        EXPECT_TRUE(found.insert(row.position).second) << "stored twice: " << row.position;
        return true;
    }));
    EXPECT_EQ(found, stored);
    // The parent has no size limit, so a new append succeeds, showing the failures left the store
    // usable.
    EXPECT_TRUE(store.AppendRow(runs[0].id, 99999, SampleUrl(0), SampleFields(0))) << store.LastError();
}

}  // namespace
}  // namespace tarvolin::test
