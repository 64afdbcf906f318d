// Runs against a site that stumbles: failed pages are counted, kept and told, a resumed run takes
// up exactly those, a site that cannot be reached is told as such, and a changed layout ends the
// run early.
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>

#include "RunFixture.h"
#include "crawl/LayoutGuard.h"
#include "crawl/RunEndTexts.h"
#include "crawl/RunRecording.h"
#include "crawl/RunTally.h"

namespace tarvolin::testing {
namespace {

class HarvestFailureTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        store = std::make_shared<HarvestStore>();
        ASSERT_EQ(store->Open((folder_ / "harvest.sqlite3").string()).kind, StoreOpening::Ok);
        SetHarvestStore(store);
    }
    void TearDown() override {
        RunFixture::TearDown();
        SetHarvestStore(nullptr);
        store.reset();
        std::filesystem::remove_all(folder_);
    }

    // A run to its end without retries, so that a page that fails fails at once; resumeRun 0
    // begins a new run.
    void RunToTheEnd(const std::string& keyword, RunId resumeRun = 0) {
        RunOptions options;
        options.resumeRun = resumeRun;
        options.retries = 0;
        controls.SetKeyword(U(keyword));
        ASSERT_EQ(StartSearch(controls, options), StartRefusal::None) << store->LastError();
        ASSERT_TRUE(WaitUntil(RunEnded)) << "the run did not end";
    }
    void Resume(RunId run) { RunToTheEnd(TextToUtf8(store->Runs().at(0).keyword), run); }

    std::shared_ptr<HarvestStore> store;

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("tarvolin-failures-" + std::to_string(::getpid()));
};

// Companies 2 and 8 cannot be fetched: the others are harvested, the two are kept and told, and
// once the site heals a resume fetches exactly those two and completes the run.
TEST_F(HarvestFailureTest, FailedCompaniesAreKeptToldAndTakenUpByResume) {
    const std::string keyword = "灯具@pages=1";
    const std::set<std::string> down = {demosite::CompanyPath(keyword, 2), demosite::CompanyPath(keyword, 8)};
    site.FailPaths(down);
    RunToTheEnd(keyword);

    EXPECT_EQ(controls.RowCount(), static_cast<int>(SiteRows(keyword).size()) - 2);
    const RunSummary summary = LastRunSummary();
    EXPECT_EQ(summary.outcome, RunOutcome::Failed);
    EXPECT_EQ(summary.tally.failedPages, 2);
    EXPECT_EQ(summary.tally.rows, controls.RowCount());
    const std::vector<RunRecord> runs = store->Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Failed);
    EXPECT_EQ(runs[0].failedPages, 2);
    EXPECT_EQ(runs[0].reason, FailedPagesReason(2));
    std::set<std::string> failedPaths;
    const std::optional<std::vector<FailedPage>> failures = store->Failures(runs[0].id);
    ASSERT_TRUE(failures) << store->LastError();
    for (const FailedPage& page : *failures) {
        EXPECT_EQ(page.kind, PageKind::Company);
        EXPECT_FALSE(page.reason.empty());
        failedPaths.insert(page.urlUtf8.substr(site.Address().size()));
    }
    EXPECT_EQ(failedPaths, down);
    const std::vector<std::string> boxes = controls.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "搜索完毕！共搜索到：【" + std::to_string(controls.RowCount()) + " 】条数据！！\n" +
                            TextToUtf8(FailedPagesLine(2, runs[0].id)));

    site.Heal();
    const int before = site.DetailRequests();
    Resume(runs[0].id);
    const std::vector<std::string> paths = site.DetailPaths();
    EXPECT_EQ(std::set<std::string>(paths.begin() + before, paths.end()), down);
    EXPECT_EQ(site.DetailRequests() - before, 2) << "a stored company was fetched again";
    const RunRecord resumed = store->Runs()[0];
    EXPECT_EQ(resumed.outcome, RunOutcome::Finished);
    EXPECT_EQ(resumed.failedPages, 0);
    EXPECT_EQ(resumed.rowCount, static_cast<long long>(SiteRows(keyword).size()));
    const std::optional<std::vector<FailedPage>> left = store->Failures(runs[0].id);
    ASSERT_TRUE(left) << store->LastError();
    EXPECT_TRUE(left->empty());
    EXPECT_EQ(LastRunSummary().outcome, RunOutcome::Finished);
}

// Result page 2 cannot be fetched: its companies are missed, the page is kept as failed, and a
// resume fetches it and exactly its companies.
TEST_F(HarvestFailureTest, AFailedResultPageIsKeptAndTakenUpByResume) {
    const std::string keyword = "灯具@pages=3";
    site.FailSearchPages({2});
    RunToTheEnd(keyword);
    const demosite::Catalogue catalogue = demosite::CatalogueFor(keyword, {});
    EXPECT_EQ(controls.RowCount(), catalogue.CompaniesOnPage(1) + catalogue.CompaniesOnPage(3));
    const RunId run = store->Runs().at(0).id;
    const std::vector<FailedPage> failed = store->Failures(run).value_or(std::vector<FailedPage>{});
    ASSERT_EQ(failed.size(), 1u) << store->LastError();
    EXPECT_EQ(failed[0].kind, PageKind::Result);
    EXPECT_EQ(failed[0].position, 2);
    EXPECT_EQ(store->Runs().at(0).outcome, RunOutcome::Failed);

    site.Heal();
    const int before = site.DetailRequests();
    Resume(run);
    EXPECT_EQ(site.DetailRequests() - before, catalogue.CompaniesOnPage(2));
    const RunRecord resumed = store->Runs().at(0);
    EXPECT_EQ(resumed.outcome, RunOutcome::Finished);
    EXPECT_EQ(resumed.failedPages, 0);
    EXPECT_EQ(resumed.rowCount, static_cast<long long>(SiteRows(keyword).size()));
}

// The store's own steps and one more that makes it refuse, or fail to read, one kind of record.
std::vector<SchemaStep> SchemaWith(const char* sql) {
    std::vector<SchemaStep> steps(HarvestSchema().begin(), HarvestSchema().end());
    steps.push_back({steps.back().version + 1, sql});
    return steps;
}

int CountStartingWith(const std::vector<std::string>& texts, const std::string& start) {
    return static_cast<int>(std::count_if(
        texts.begin(), texts.end(), [&](const std::string& text) { return text.rfind(start, 0) == 0; }));
}

// What a run keeps besides its rows (a failed page, a page without company data, a failure taken
// up, the failures read back on resume) goes wrong in the store: the user is told once, in the
// words the window uses for such a failure, and the harvest goes on to its end.
TEST_F(HarvestFailureTest, AStoreThatFailsWhatTheRunKeepsIsToldOnce) {
    const std::string notSaved = "本次搜索的数据无法保存到数据库（";
    const std::string endNotKept = "本次搜索的结束无法记录到数据库（";
    const char* refuseInsert =
        "CREATE TRIGGER refused BEFORE INSERT ON failures BEGIN SELECT RAISE(ABORT, 'refused here'); END;";
    const char* refuseCount =
        "CREATE TRIGGER refused BEFORE UPDATE OF empty_pages ON runs WHEN NEW.empty_pages > OLD.empty_pages "
        "BEGIN SELECT RAISE(ABORT, 'refused here'); END;";
    const char* refuseDelete =
        "CREATE TRIGGER refused BEFORE DELETE ON failures BEGIN SELECT RAISE(ABORT, 'refused here'); END;";
    const char* refuseEnd =
        "CREATE TRIGGER refused BEFORE UPDATE OF outcome ON runs BEGIN SELECT RAISE(ABORT, 'refused here'); "
        "END;";
    enum class Company2 { Fails, Empty, Answers };
    struct Case {
        const char* name;
        const char* keyword;
        bool resumed;  // a first run, with company 2 failed, is taken up
        Company2 company2;
        const char* sql;
        const std::string& heading;
        const char* told;
        int rowsLeft;         // companies the run ends without
        bool endKept = true;  // the run's end is in the store
    };
    const Case cases[] = {
        {"a failed page cannot be recorded", "灯具@pages=1", false, Company2::Fails, refuseInsert, notSaved,
         "refused here", 1},
        {"a page without company data cannot be counted", "五金@pages=1", false, Company2::Empty, refuseCount,
         notSaved, "refused here", 1},
        {"a failure taken up cannot be cleared", "机械@pages=1", true, Company2::Answers, refuseDelete,
         notSaved, "refused here", 0},
        {"the run's end cannot be recorded", "纺织@pages=1", false, Company2::Answers, refuseEnd, endNotKept,
         "refused here", 0, false},
    };
    std::deque<std::vector<SchemaStep>> schemas;  // each outlives its store
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder_ / ("case-" + std::to_string(&c - cases) + ".sqlite3")).string();
        const std::string company2 = demosite::CompanyPath(c.keyword, 2);
        if (c.resumed) {
            store = std::make_shared<HarvestStore>();
            ASSERT_EQ(store->Open(path).kind, StoreOpening::Ok);
            SetHarvestStore(store);
            site.FailPaths({company2});
            RunToTheEnd(c.keyword);
            site.Heal();
            store->Close();
        }
        store = std::make_shared<HarvestStore>(schemas.emplace_back(SchemaWith(c.sql)));
        const StoreOpening opening = store->Open(path);
        ASSERT_EQ(opening.kind, StoreOpening::Ok) << opening.detail;
        SetHarvestStore(store);
        if (c.company2 == Company2::Fails) site.FailPaths({company2});
        if (c.company2 == Company2::Empty) site.ServePage(company2, "<html><body>这里没有公司</body></html>");
        const std::size_t boxesBefore = controls.BoxTexts().size();
        if (c.resumed)
            Resume(store->Runs().at(0).id);
        else
            RunToTheEnd(c.keyword);
        site.Heal();

        // The run's own end box and the store's.
        ASSERT_TRUE(WaitUntil([&] { return controls.BoxTexts().size() >= boxesBefore + 2; }));
        const std::vector<std::string> all = controls.BoxTexts();
        const std::vector<std::string> boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
        EXPECT_EQ(CountStartingWith(boxes, c.heading), 1) << ::testing::PrintToString(boxes);
        EXPECT_EQ(CountStartingWith(boxes, notSaved) + CountStartingWith(boxes, endNotKept), 1)
            << "told once";
        for (const std::string& box : boxes) {
            if (box.rfind(c.heading, 0) == 0) EXPECT_NE(box.find(c.told), std::string::npos) << box;
        }
        const RunRecord run = store->Runs().at(0);
        EXPECT_NE(run.outcome, RunOutcome::Running);
        EXPECT_EQ(run.outcome == RunOutcome::Interrupted, !c.endKept)
            << "an end not kept reads as interrupted";
        EXPECT_EQ(run.rowCount, static_cast<long long>(SiteRows(c.keyword).size()) - c.rowsLeft);
        store->Close();
    }
}

// A company kept as failed though the run has its row (the same link fetched twice, one failing):
// a resume finds it stored, fetches it not, and no longer counts it failed.
TEST_F(HarvestFailureTest, AFailedCompanyTheRunHasStoredIsNoLongerFailed) {
    const std::string keyword = "纺织@pages=1";
    const std::string company2 = demosite::CompanyPath(keyword, 2);
    site.FailPaths({company2});
    RunToTheEnd(keyword);
    const RunId run = store->Runs().at(0).id;
    const std::optional<std::vector<FailedPage>> failed = store->Failures(run);
    ASSERT_TRUE(failed && failed->size() == 1u) << store->LastError();
    StoredFields fields;
    fields[0] = Utf8Text("第二家公司");
    ASSERT_TRUE(store->AppendRow(run, 1000, failed->front().Url(), fields)) << store->LastError();

    const int before = site.DetailRequests();
    Resume(run);  // company 2 still fails, if it were fetched
    EXPECT_EQ(site.DetailRequests(), before);
    const RunRecord resumed = store->Runs().at(0);
    EXPECT_EQ(resumed.outcome, RunOutcome::Finished);
    EXPECT_EQ(resumed.failedPages, 0);
    EXPECT_EQ(store->Failures(run).value_or(std::vector<FailedPage>{FailedPage{}}).size(), 0u);
}

// A run whose failed pages cannot be read back is not taken up: it would count them wrong and
// leave their records behind. It stays as it was, and the store says why.
TEST_F(HarvestFailureTest, AResumeWhoseFailedPagesCannotBeReadIsRefused) {
    const std::string keyword = "电子@pages=1";
    const std::string path = (folder_ / "unreadable.sqlite3").string();
    store = std::make_shared<HarvestStore>();
    ASSERT_EQ(store->Open(path).kind, StoreOpening::Ok);
    SetHarvestStore(store);
    site.FailPaths({demosite::CompanyPath(keyword, 2)});
    RunToTheEnd(keyword);
    site.Heal();
    store->Close();
    // Every failure read back breaks on its time column.
    const std::vector<SchemaStep> steps = SchemaWith(
        "ALTER TABLE failures RENAME TO failures_kept;"
        "CREATE VIEW failures AS SELECT run, kind, position, url, reason, attempts, json('{') AS failed "
        "FROM failures_kept;");
    store = std::make_shared<HarvestStore>(steps);
    ASSERT_EQ(store->Open(path).kind, StoreOpening::Ok);
    SetHarvestStore(store);
    const RunRecord before = store->Runs().at(0);
    ASSERT_EQ(before.outcome, RunOutcome::Failed);

    RunOptions options;
    options.resumeRun = before.id;
    controls.SetKeyword(before.keyword);
    EXPECT_EQ(StartSearch(controls, options), StartRefusal::CannotResume);
    EXPECT_NE(store->LastError().find("malformed JSON"), std::string::npos) << store->LastError();
    const RunRecord after = store->Runs().at(0);
    EXPECT_EQ(after.outcome, RunOutcome::Failed);
    EXPECT_EQ(after.failedPages, 1);
    EXPECT_EQ(site.DetailRequests(), static_cast<int>(SiteRows(keyword).size()));
    SetHarvestStore(nullptr);
    store.reset();  // before its schema goes
}

// Nothing answers at the site's address: the run is a failed one with the reason, never a
// keyword without results.
TEST_F(HarvestFailureTest, AnUnreachableSiteIsAFailedRunWithItsReason) {
    ::setenv("TARVOLIN_SITE", ("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str(), 1);
    RunToTheEnd("灯具");
    const std::vector<std::string> boxes = controls.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("没有搜索到"), std::string::npos);
    EXPECT_NE(boxes[0].find("无法获取搜索结果页"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("127.0.0.1"), std::string::npos) << boxes[0];
    EXPECT_EQ(controls.ClockPeriod(), 0);
    const RunSummary summary = LastRunSummary();
    EXPECT_TRUE(summary.siteUnreachable);
    EXPECT_EQ(summary.outcome, RunOutcome::Failed);
    const RunRecord run = store->Runs().at(0);
    EXPECT_EQ(run.outcome, RunOutcome::Failed);
    EXPECT_NE(run.reason.find("无法获取搜索结果页"), std::string::npos) << run.reason;
}

// Company pages that answer without the head block: the user is told once after the first ten,
// the run stops there and is recorded as failed for that reason.
TEST_F(HarvestFailureTest, AChangedLayoutIsToldOnceAndEndsTheRun) {
    site.ChangeLayout();
    RunToTheEnd("灯具@pages=3");
    EXPECT_EQ(site.DetailRequests(), LayoutGuard::kFirstPages);
    EXPECT_EQ(controls.RowCount(), 0);
    EXPECT_EQ(controls.BoxTexts(), std::vector<std::string>{TextToUtf8(LayoutChangedText())});
    EXPECT_EQ(controls.Panel(0), "状态：结束中");
    const RunSummary summary = LastRunSummary();
    EXPECT_TRUE(summary.layoutChanged);
    EXPECT_EQ(summary.outcome, RunOutcome::Failed);
    const RunRecord run = store->Runs().at(0);
    EXPECT_EQ(run.outcome, RunOutcome::Failed);
    EXPECT_EQ(run.reason, LayoutChangedReason());
    EXPECT_EQ(run.emptyPages, LayoutGuard::kFirstPages);
}

TEST(LayoutGuard, FiresOnceOnTheFirstTenOrFiftyInARow) {
    struct Case {
        const char* pages;  // one letter a page: h with the head block, n without
        int firesAt;        // the page (from 1) on which it fires; 0 never
    } cases[] = {
        {"nnnnnnnnnn", 10}, {"nnnnnnnnnh", 0}, {"hnnnnnnnnnn", 0}, {"nnnnnnnnnnnnnnn", 10},  // once only
    };
    for (const Case& c : cases) {
        LayoutGuard guard;
        int fired = 0;
        for (int i = 0; c.pages[i]; ++i) {
            if (guard.Fires(c.pages[i] == 'h')) {
                EXPECT_EQ(fired, 0) << c.pages;
                fired = i + 1;
            }
        }
        EXPECT_EQ(fired, c.firesAt) << c.pages;
    }
    LayoutGuard later;
    later.Fires(true);
    for (int i = 1; i < LayoutGuard::kInARow; ++i)
        EXPECT_FALSE(later.Fires(false)) << i;
    EXPECT_TRUE(later.Fires(false));
    EXPECT_TRUE(later.Fired());
    EXPECT_FALSE(later.Fires(false));
}

}  // namespace
}  // namespace tarvolin::testing
