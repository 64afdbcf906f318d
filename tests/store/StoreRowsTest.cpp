// Rows: stored as UTF-8 and read back as they were, in list order, streamed page by page, from
// many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

// Fixture whose SetUp asserts the store opens at the scratch path, so no test body runs against a
// closed store; Begin starts a run under a keyword with a fixed local site.
class StoreRowsTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok); }
    RunId Begin(const char* keyword) { return store.BeginRun(Utf8Text(keyword), "http://127.0.0.1:8418"); }
    HarvestStore store;
};

TEST_F(StoreRowsTest, ChineseRowsComeBackAsTheyWereInListOrder) {
    const RunId run = Begin("机械");
    const StoreTime before =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // Positions arrive as 2, 0, 1, so the ascending 0, 1, 2 checked below can only come from the
    // store ordering rows by position, not by when they were appended.
    for (const int position : {2, 0, 1})  // workers finish in any order
        ASSERT_TRUE(store.AppendRow(run, position, SampleUrl(position), SampleFields(position)))
            << store.LastError();

    // expected is both the position each visited row must have and, once the stream ends, the
    // number of rows seen.
    int expected = 0;
    ASSERT_TRUE(store.ForEachRow(run, [&](const StoredRow& row) {
        EXPECT_EQ(row.run, run);
        EXPECT_EQ(row.position, expected);
        EXPECT_EQ(row.DetailUrl(), SampleUrl(expected));
        EXPECT_EQ(row.Fields(), SampleFields(expected));
        // Field 0 of SampleFields(n) is the company name built around n; field 4 is the empty fax
        // text, which must read back as an empty string.
        EXPECT_EQ(row.fieldsUtf8[0], "深圳市南山区第" + std::to_string(expected) + "电子有限公司");
        EXPECT_EQ(row.fieldsUtf8[4], "");
        EXPECT_GE(row.harvested, before);
        ++expected;
        return true;
    }));
    EXPECT_EQ(expected, 3);
    // Reads the file through the SQLite shell, which joins columns with "|", so contact and
    // address must be stored as UTF-8 text columns.
    EXPECT_EQ(Shell(path, "SELECT contact, address FROM run_rows WHERE position = 1"),
              "李经理1|广东省深圳市南山区科技园1栋");
}

TEST_F(StoreRowsTest, LongRunStreamsEveryRowOnceAcrossPages) {
    // Positions come in threes and arrive shuffled, so page ends fall between equal positions.
    constexpr int kRows = 600;
    const RunId run = Begin("机械");
    std::vector<int> order(kRows);
    for (int i = 0; i < kRows; ++i)
        order[i] = i;
    // Seed 7 makes the shuffle repeatable; n / 3 gives each position three rows, e.g. n = 0, 1, 2
    // all land at position 0.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (const int n : order)
        ASSERT_TRUE(store.AppendRow(run, n / 3, SampleUrl(n), SampleFields(n)));

    std::vector<int> seen;
    std::set<std::string> urls;
    ASSERT_TRUE(store.ForEachRow(run, [&](const StoredRow& row) {
        seen.push_back(row.position);
        urls.insert(row.detailUrlUtf8);
        return true;
    }));
    // Every n has its own URL, so matching counts of positions and distinct URLs show no row is
    // skipped or repeated across pages.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(urls.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(seen[i], i / 3) << i;

    int visited = 0;
    // The visitor returns false on its 300th call, which stops the stream there; ForEachRow still
    // returns true, so stopping early is not a failure.
    EXPECT_TRUE(store.ForEachRow(run, [&](const StoredRow&) { return ++visited < 300; }));
    EXPECT_EQ(visited, 300);
}

TEST_F(StoreRowsTest, KeywordAndWholeStoreStreamRunByRunOldestFirst) {
    // Ids follow begin order, first < other < second; rows are appended in reverse, so the order
    // checked below must come from the run ids.
    const RunId first = Begin("机械"), other = Begin("五金"), second = Begin("机械");
    for (const RunId run : {second, other, first})
        for (int i = 0; i < 2; ++i)
            store.AppendRow(run, i, SampleUrl(static_cast<int>(run) * 10 + i), SampleFields(i));

    auto stream = [&](auto&& call) {
        std::vector<std::pair<RunId, int>> rows;
        EXPECT_TRUE(call([&](const StoredRow& row) {
            rows.emplace_back(row.run, row.position);
            return true;
        })) << store.LastError();
        return rows;
    };
    using Rows = std::vector<std::pair<RunId, int>>;
    // Only runs with exactly this keyword are streamed, oldest run first and by position within a
    // run; a keyword with no runs gives an empty stream yet still returns true.
    EXPECT_EQ(stream([&](auto visit) { return store.ForEachRowOfKeyword(Utf8Text("机械"), visit); }),
              (Rows{{first, 0}, {first, 1}, {second, 0}, {second, 1}}));
    EXPECT_EQ(stream([&](auto visit) { return store.ForEachStoredRow(visit); }),
              (Rows{{first, 0}, {first, 1}, {other, 0}, {other, 1}, {second, 0}, {second, 1}}));
    EXPECT_TRUE(
        stream([&](auto visit) { return store.ForEachRowOfKeyword(Utf8Text("电子"), visit); }).empty());
}

TEST_F(StoreRowsTest, DetailUrlsTellWhichPagesARunHasStored) {
    const RunId run = Begin("机械"), other = Begin("五金");
    store.AppendRow(run, 0, SampleUrl(1), SampleFields(1));
    store.AppendRow(run, 1, SampleUrl(2), SampleFields(2));
    store.AppendRow(other, 0, SampleUrl(3), SampleFields(3));
    // value_or falls back to an empty set if the read fails, so a failure shows up in the size
    // check.
    const StoredUrls urls = store.DetailUrls(run).value_or(StoredUrls());
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_TRUE(urls.Contains(SampleUrl(1)));
    EXPECT_TRUE(urls.Contains(SampleUrl(2)));
    EXPECT_FALSE(urls.Contains(SampleUrl(3)));
}

TEST_F(StoreRowsTest, RowOfAnUnknownRunIsRefused) {
    // No run 42 was begun in this fresh store, so the append must fail, give a reason and write
    // nothing.
    EXPECT_FALSE(store.AppendRow(42, 0, SampleUrl(0), SampleFields(0)));
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_EQ(Shell(path, "SELECT count(*) FROM run_rows"), "0");
}

TEST_F(StoreRowsTest, WorkerThreadsAppendSideBySideWhileAnExportStreams) {
    constexpr int kThreads = 4, kRows = 50;
    const RunId exported = Begin("机械");
    // 300 rows give the export stream several pages to read while the workers write to another
    // run.
    for (int i = 0; i < 300; ++i)
        store.AppendRow(exported, i, SampleUrl(i), SampleFields(i));
    const RunId run = Begin("五金");

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // Thread t writes positions t * 50 to t * 50 + 49, so the four threads cover 0 to 199
            // without overlap.
            for (int i = 0; i < kRows; ++i)
                EXPECT_TRUE(store.AppendRow(run, t * kRows + i, SampleUrl(t * kRows + i), SampleFields(i)))
                    << store.LastError();
        });
    // The visitor calls the store too: a stream holds it only while it reads a page.
    int streamed = 0;
    EXPECT_TRUE(store.ForEachRow(exported, [&](const StoredRow& row) {
        // Every hundredth row the visitor calls Runs on the same store, so the stream must not
        // hold the store while the visitor runs.
        if (row.position % 100 == 0) {
            EXPECT_FALSE(store.Runs().empty());
        }
        ++streamed;
        return true;
    }));
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(streamed, 300);
    // 200 rows with 200 distinct positions from 0 to 199 show every worker append landed exactly
    // once.
    EXPECT_EQ(Shell(path,
                    "SELECT count(*), count(DISTINCT position), min(position), max(position) FROM run_rows "
                    "WHERE run = " +
                        std::to_string(run)),
              "200|200|0|199");
}

}  // namespace
}  // namespace tarvolin::test
