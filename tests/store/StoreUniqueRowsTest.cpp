// One row per company across runs: the first row of each detail page and of each company name
// with its telephone, oldest run first, streamed page by page.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

class StoreUniqueRowsTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok); }
    RunId Begin(const char* keyword) {
        const RunId run = store.BeginRun(Utf8Text(keyword), "http://127.0.0.1:8418");
        EXPECT_NE(run, 0) << store.LastError();
        return run;
    }
    // A row with the given page, company and telephone; the other fields tell rows apart.
    void Add(RunId run, int position, const char* url, const char* company, const char* telephone) {
        StoredFields fields = SampleFields(position);
        fields[0] = Utf8Text(company);
        fields[2] = Utf8Text(telephone);
        fields[1] = Utf8Text("row" + std::to_string(run) + "." + std::to_string(position));
        ASSERT_TRUE(store.AppendRow(run, position, Utf8Text(url), fields)) << store.LastError();
    }
    std::vector<std::string> Unique(const std::optional<Text>& keyword = std::nullopt) {
        std::vector<std::string> rows;
        EXPECT_TRUE(store.ForEachUniqueRow(keyword, [&](const StoredRow& row) {
            rows.push_back(row.fieldsUtf8[1]);
            return true;
        })) << store.LastError();
        return rows;
    }
    HarvestStore store;
};

TEST_F(StoreUniqueRowsTest, FirstRowOfEachCompanyInRunAndListOrder) {
    const RunId first = Begin("灯具");
    const RunId second = Begin("机械");
    // Stored out of list order, and the later run before the earlier one finished.
    Add(second, 1, "/c/1", "甲公司", "0571-1");   // same page as first.1: out
    Add(first, 2, "/c/2", "乙公司", "0571-2");    // kept
    Add(first, 1, "/c/1", "甲公司", "0571-1");    // kept: first of its page
    Add(second, 2, "/c/9", "乙公司", "0571-2");   // same company and telephone: out
    Add(second, 3, "/c/10", "乙公司", "0571-3");  // other telephone: kept
    Add(first, 3, "", "", "");                    // nothing to tell it by: kept
    Add(second, 4, "", "", "");                   // nor this one
    Add(first, 4, "/c/2", "丙公司", "0571-4");    // its page came before (row first.2): out
    Add(second, 5, "/c/11", "丙公司", "0571-4");  // a left-out row still counts as earlier: out
    EXPECT_EQ(Unique(), (std::vector<std::string>{"row1.1", "row1.2", "row1.3", "row2.3", "row2.4"}));
    EXPECT_EQ(Unique(Utf8Text("机械")),
              (std::vector<std::string>{"row2.1", "row2.2", "row2.3", "row2.4", "row2.5"}));
    EXPECT_TRUE(Unique(Utf8Text("没有")).empty());

    std::vector<std::string> ofRun;
    EXPECT_TRUE(store.ForEachUniqueRowOfRun(first, [&](const StoredRow& row) {
        ofRun.push_back(row.fieldsUtf8[1]);
        return true;
    }));
    EXPECT_EQ(ofRun, (std::vector<std::string>{"row1.1", "row1.2", "row1.3"}))
        << "its fourth repeats its second page";
}

TEST_F(StoreUniqueRowsTest, StreamsPastPageEndsStopsWhenAskedAndLeavesNothingBehind) {
    const RunId run = Begin("灯具");
    constexpr int kRows = 700;
    for (int n = 1; n <= kRows; ++n) {
        const std::string url = "/c/" + std::to_string(n % 500);  // 200 repeat an earlier page
        Add(run, n, url.c_str(), ("公司" + std::to_string(n)).c_str(), "1");
    }
    EXPECT_EQ(Unique().size(), 500u);

    int seen = 0;
    EXPECT_TRUE(store.ForEachUniqueRow(std::nullopt, [&](const StoredRow&) { return ++seen < 300; }));
    EXPECT_EQ(seen, 300);
    // Rows may still be written and streamed after a stream was left half-way.
    Add(run, kRows + 1, "/c/new", "新公司", "2");
    EXPECT_EQ(Unique().size(), 501u);
}

TEST_F(StoreUniqueRowsTest, AStoreThatIsNotOpenAnswersFalse) {
    HarvestStore closed;
    EXPECT_FALSE(closed.ForEachUniqueRow(std::nullopt, [](const StoredRow&) { return true; }));
    EXPECT_FALSE(closed.LastError().empty());
    EXPECT_EQ(store.Location(), path);
}

}  // namespace
}  // namespace tarvolin::test
