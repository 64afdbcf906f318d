// Runs: their record, their outcomes as stored, ends, the offer of interrupted runs, forgetting.
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

// Fixture that opens the store before each test; RunWithRows begins a run and appends rows at
// positions 0 to rows - 1, and RecordOf looks a run up in Runs, adding a test failure and
// returning an empty record when it is absent.
class StoreRunsTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok); }

    RunId RunWithRows(const char* keyword, int rows) {
        const RunId run = store.BeginRun(Utf8Text(keyword), "http://127.0.0.1:8418");
        for (int i = 0; i < rows; ++i)
            EXPECT_TRUE(store.AppendRow(run, i, SampleUrl(i), SampleFields(i))) << store.LastError();
        return run;
    }

    RunRecord RecordOf(RunId run) {
        for (const RunRecord& record : store.Runs())
            if (record.id == run) return record;
        ADD_FAILURE() << "no run " << run;
        return {};
    }

    HarvestStore store;
};

TEST_F(StoreRunsTest, RunIsRecordedAsItRuns) {
    // Cut to milliseconds so the comparison with the stored start time does not fail on
    // sub-millisecond parts.
    const StoreTime before =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const RunId run = RunWithRows("数控机床", 2);
    // BeginRun answers 0 when it fails, so the record is read only after this check.
    ASSERT_NE(run, 0) << store.LastError();

    const RunRecord record = RecordOf(run);
    EXPECT_EQ(record.keyword, Utf8Text("数控机床"));
    EXPECT_EQ(record.site, "http://127.0.0.1:8418");
    EXPECT_EQ(record.outcome, RunOutcome::Running);
    EXPECT_GE(record.started, before);
    EXPECT_FALSE(record.ended);
    // The record keeps the id of the process that began the run.
    EXPECT_EQ(record.pid, ::getpid());
    EXPECT_EQ(record.rowCount, 2);
    EXPECT_FALSE(record.offered);
    EXPECT_EQ(Shell(path, "SELECT keyword FROM runs"), "数控机床");  // UTF-8 in the file
}

TEST_F(StoreRunsTest, EachOutcomeIsStoredUnderItsName) {
    // Each outcome with the text its column must hold, checked through the shell so the stored
    // names are pinned apart from the enum.
    const std::pair<RunOutcome, const char*> outcomes[] = {
        {RunOutcome::Finished, "finished"},
        {RunOutcome::Stopped, "stopped"},
        {RunOutcome::NoResults, "no results"},
        {RunOutcome::Interrupted, "interrupted"},
    };
    for (const auto& [outcome, name] : outcomes) {
        const RunId run = RunWithRows("机械", 1);
        ASSERT_TRUE(store.EndRun(run, outcome)) << store.LastError();
        const RunRecord record = RecordOf(run);
        EXPECT_EQ(record.outcome, outcome) << name;
        ASSERT_TRUE(record.ended) << name;
        EXPECT_GE(*record.ended, record.started);
        EXPECT_EQ(Shell(path, "SELECT outcome FROM runs WHERE id = " + std::to_string(run)), name);
    }
}

TEST_F(StoreRunsTest, OnlyARunningRunOfThisProgramEnds) {
    const RunId run = RunWithRows("机械", 0);
    // Running is no end, so EndRun refuses it; after the first real end any further end is
    // refused, and so is an id never begun, with a reason.
    EXPECT_FALSE(store.EndRun(run, RunOutcome::Running));
    ASSERT_TRUE(store.EndRun(run, RunOutcome::Stopped));
    EXPECT_FALSE(store.EndRun(run, RunOutcome::Finished));  // the first end stands
    EXPECT_EQ(RecordOf(run).outcome, RunOutcome::Stopped);
    EXPECT_FALSE(store.EndRun(run + 100, RunOutcome::Finished));
    EXPECT_FALSE(store.LastError().empty());
}

TEST_F(StoreRunsTest, RunLeftRunningByAClosedStoreIsInterruptedAtItsLastRow) {
    RunId run = 0;
    {
        // A second store on the same file in this process; while it is open the run reads as
        // Running, and once it is destroyed the run reads as Interrupted.
        HarvestStore other;
        ASSERT_EQ(other.Open(path).kind, StoreOpening::Ok);
        run = other.BeginRun(Utf8Text("五金"), "http://127.0.0.1:8418");
        ASSERT_TRUE(other.AppendRow(run, 0, SampleUrl(0), SampleFields(0)));
        EXPECT_EQ(RecordOf(run).outcome, RunOutcome::Running);  // its holder is alive in this process
    }
    const RunRecord record = RecordOf(run);
    EXPECT_EQ(record.outcome, RunOutcome::Interrupted);
    ASSERT_TRUE(record.ended);
    // The subquery gives the harvest time of the run's only row; "1" means the end was set to
    // exactly that time.
    EXPECT_EQ(Shell(path, "SELECT ended = (SELECT harvested FROM run_rows) FROM runs WHERE id = " +
                              std::to_string(run)),
              "1");
}

TEST_F(StoreRunsTest, InterruptedRunWithRowsIsOfferedOnce) {
    const RunId finished = RunWithRows("机械", 2);
    store.EndRun(finished, RunOutcome::Finished);
    RunId empty = 0, interrupted = 0;
    {
        HarvestStore other;
        other.Open(path);
        // This run has no rows: it is marked Interrupted too, but only the interrupted run with a
        // row is offered, and the finished run never is.
        empty = other.BeginRun(Utf8Text("空"), "site");
        interrupted = other.BeginRun(Utf8Text("五金"), "site");
        other.AppendRow(interrupted, 0, SampleUrl(0), SampleFields(0));
    }
    std::vector<RunRecord> offer = store.RunsToOffer().value_or(std::vector<RunRecord>());
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(offer[0].id, interrupted);
    EXPECT_EQ(offer[0].rowCount, 1);
    EXPECT_EQ(RecordOf(empty).outcome, RunOutcome::Interrupted);

    // Once marked, the offer is empty in this store and in a freshly opened one, so the mark is
    // kept in the file; marking an id never begun fails.
    ASSERT_TRUE(store.MarkOffered(interrupted));
    EXPECT_EQ(store.RunsToOffer(), std::vector<RunRecord>());
    HarvestStore reopened;
    reopened.Open(path);
    EXPECT_EQ(reopened.RunsToOffer(), std::vector<RunRecord>());
    EXPECT_FALSE(store.MarkOffered(interrupted + 100));
}

TEST_F(StoreRunsTest, ForgettingDeletesRowsButNeverARunningRun) {
    const RunId kept = RunWithRows("机械", 3);
    store.EndRun(kept, RunOutcome::Finished);
    const RunId forgotten = RunWithRows("五金", 3);
    store.EndRun(forgotten, RunOutcome::Stopped);
    const RunId running = RunWithRows("电子", 2);

    // Forget removes a run with its rows; forgetting the same id again fails, and a running run is
    // refused with a reason naming "running".
    ASSERT_TRUE(store.Forget(forgotten)) << store.LastError();
    EXPECT_TRUE(RowsOf(store, forgotten).empty());
    EXPECT_EQ(RowsOf(store, kept).size(), 3u);
    EXPECT_FALSE(store.Forget(forgotten));
    EXPECT_FALSE(store.Forget(running));
    EXPECT_NE(store.LastError().find("running"), std::string::npos) << store.LastError();

    // ForgetAll leaves only the running run, whose two rows survive; with one more appended the
    // file holds 3.
    ASSERT_TRUE(store.ForgetAll()) << store.LastError();
    const std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, running);
    EXPECT_TRUE(store.AppendRow(running, 2, SampleUrl(2), SampleFields(2))) << store.LastError();
    EXPECT_EQ(Shell(path, "SELECT count(*) FROM run_rows"), "3");
    // Ids are never handed out twice, so an old run's lock or offer never stands for a new one.
    store.EndRun(running, RunOutcome::Finished);
    ASSERT_TRUE(store.Forget(running));
    // After the newest run is forgotten its id is not reused: the next BeginRun returns a larger
    // id.
    EXPECT_GT(store.BeginRun(Utf8Text("新"), "site"), running);
}

// A run's failed pages are kept one per page, with the latest reason, until fetched; its counts
// come with the run; a failed run may be resumed, which starts its count of empty pages afresh
// and keeps its failures.
TEST_F(StoreTest, FailedPagesAndCountsAreKeptUntilTakenUp) {
    // Uses the base fixture and opens its own store, because the test closes it at the end.
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const RunId run = store.BeginRun(Utf8Text("灯具"), "s");
    ASSERT_TRUE(store.AppendRow(run, 1, SampleUrl(1), SampleFields(1)));
    ASSERT_TRUE(store.AppendRow(run, 2, SampleUrl(2), SampleFields(2)));
    ASSERT_TRUE(store.CountEmptyPage(run));
    ASSERT_TRUE(store.RecordFailure(run, PageKind::Company, 7, SampleUrl(7), "HTTP 503", 4));
    // A second failure of Company page 7 replaces the first, taking the latest reason and
    // attempts, so three failed pages remain, not four.
    ASSERT_TRUE(store.RecordFailure(run, PageKind::Company, 7, SampleUrl(7), "HTTP 500", 2));
    ASSERT_TRUE(store.RecordFailure(run, PageKind::Company, 3, SampleUrl(3), "reset", 1));
    ASSERT_TRUE(store.RecordFailure(run, PageKind::Result, 2, SampleUrl(2), "timeout", 4));
    ASSERT_TRUE(store.EndRun(run, RunOutcome::Failed, "3 个页面获取失败"));

    // The checks fix the order: the Result page first, then Company pages 3 and 7.
    const std::vector<FailedPage> failed = store.Failures(run).value_or(std::vector<FailedPage>{});
    ASSERT_EQ(failed.size(), 3u) << store.LastError();
    EXPECT_EQ(failed[0].kind, PageKind::Result);
    EXPECT_EQ(failed[1].position, 3);
    EXPECT_EQ(failed[2].reason, "HTTP 500");
    EXPECT_EQ(failed[2].attempts, 2);
    EXPECT_EQ(failed[2].Url(), SampleUrl(7));
    RunRecord record = store.Runs().back();
    EXPECT_EQ(record.outcome, RunOutcome::Failed);
    EXPECT_EQ(record.rowCount, 2);
    // failedPages counts distinct failed pages, 3 here; emptyPages counts the single
    // CountEmptyPage call.
    EXPECT_EQ(record.failedPages, 3);
    EXPECT_EQ(record.emptyPages, 1);
    EXPECT_EQ(record.reason, "3 个页面获取失败");

    // Resuming sets the run Running again, clears its empty-page count and reason, and keeps all
    // three failures.
    ASSERT_EQ(store.ResumeRun(run), std::optional<int>(2)) << store.LastError();
    record = store.Runs().back();
    EXPECT_EQ(record.outcome, RunOutcome::Running);
    EXPECT_EQ(record.emptyPages, 0);
    EXPECT_EQ(record.reason, "");
    EXPECT_EQ(record.failedPages, 3);
    ASSERT_TRUE(store.ClearFailure(run, PageKind::Company, SampleUrl(7)));
    // Only the Result page has URL 2, so clearing a Company failure under it succeeds and changes
    // nothing, as the count of 2 below shows.
    ASSERT_TRUE(store.ClearFailure(run, PageKind::Company, SampleUrl(2)));  // no such failure: nothing
    EXPECT_EQ(store.Failures(run).value_or(std::vector<FailedPage>{}).size(), 2u);
    ASSERT_TRUE(store.EndRun(run, RunOutcome::Finished));
    // Ending the run again counts only the failures left: 2.
    EXPECT_EQ(store.Runs().back().failedPages, 2);

    // None is an answer; a store that cannot be read gives none at all, and says why.
    const RunId clean = store.BeginRun(Utf8Text("五金"), "s");
    // An empty list means no failures, while nullopt after Close means the read failed, and
    // LastError then says why.
    const std::optional<std::vector<FailedPage>> none = store.Failures(clean);
    ASSERT_TRUE(none) << store.LastError();
    EXPECT_TRUE(none->empty());
    store.Close();
    EXPECT_FALSE(store.Failures(run));
    EXPECT_FALSE(store.LastError().empty());
}

}  // namespace
}  // namespace tarvolin::test
