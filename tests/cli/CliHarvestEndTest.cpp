// How a headless run ends: its summary line, exit 3 when pages failed or the layout changed, the
// failed pages in `runs`, and `resume` taking a failed run up again.
#include <gtest/gtest.h>

#include <set>

#include "CliProcess.h"
#include "SiteContent.h"
#include "TestSite.h"

namespace tarvolin::testing {
namespace {

class CliHarvestEndTest : public ::testing::Test {
protected:
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    // The site and --quiet go in right after the command word, so {"search", k} becomes {"search",
    // "--site", address, "--quiet", k}; args must hold at least the command, or begin() + 1 is out
    // of range.
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--site", site.Address(), "--quiet"});
        return RunCli(Store(), args);
    }
    // The fields of the runs listing's one line.
    std::vector<std::string> OnlyRun() {
        const CliResult runs = RunCli(Store(), {"runs"});
        EXPECT_EQ(runs.code, 0) << runs.err;
        // The runs listing has no header line, so every line is a run and exactly one is expected.
        const std::vector<std::string> lines = Lines(runs.out, false);
        EXPECT_EQ(lines.size(), 1u) << runs.out;
        std::vector<std::string> fields;
        std::string line = lines.empty() ? std::string() : lines[0];
        // Each pass takes the text before the next tab and erases it together with the tab; what
        // is left after the last tab becomes the final field, so "1\ta\tb" gives three fields and
        // an empty listing gives one empty field.
        for (std::size_t tab; (tab = line.find('\t')) != std::string::npos; line.erase(0, tab + 1))
            fields.push_back(line.substr(0, tab));
        fields.push_back(line);
        return fields;
    }

    TestSite site;
    TempFolder folder;
};

TEST_F(CliHarvestEndTest, FailedPagesGiveThreeAndResumeCompletesTheRun) {
    const std::string keyword = "灯具@pages=1";
    // Two company pages of the single result page fail, so the summary must count 2 failed and the
    // stored run must hold two rows fewer than the site lists.
    site.FailPaths({demosite::CompanyPath(keyword, 2), demosite::CompanyPath(keyword, 8)});
    const CliResult first = Cli({"search", keyword});
    EXPECT_EQ(first.code, 3) << first.err;
    EXPECT_NE(first.err.find("failed: 1 result pages, "), std::string::npos) << first.err;
    EXPECT_NE(first.err.find(" 2 failed, "), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("tarvolin-cli resume 1"), std::string::npos) << first.err;
    // Lines with skipHeader drops the header line of the output, leaving one line per company that
    // was fetched.
    const int companies = demosite::CatalogueFor(keyword, {}).total;
    EXPECT_EQ(static_cast<int>(Lines(first.out, true).size()), companies - 2);
    std::vector<std::string> run = OnlyRun();
    // Six fields are required before indexing; fields 3, 4 and 5 are read as the outcome, the
    // stored row count and the failed count.
    ASSERT_EQ(run.size(), 6u);
    EXPECT_EQ(run[3], "failed");
    EXPECT_EQ(run[4], std::to_string(companies - 2));
    EXPECT_EQ(run[5], "2");

    // The detail request count is taken after healing, so the difference shows that resume asked
    // again for the two failed pages and for none that had already succeeded.
    site.Heal();
    const int before = site.DetailRequests();
    // RunCli is called directly, not through Cli, so there is no --quiet and the finished summary
    // reaches standard error.
    const CliResult resumed = RunCli(Store(), {"resume", "1", "--site", site.Address()});
    EXPECT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_EQ(site.DetailRequests() - before, 2);
    EXPECT_NE(resumed.err.find("tarvolin-cli: finished: "), std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find(" 0 failed, "), std::string::npos) << resumed.err;
    run = OnlyRun();
    ASSERT_EQ(run.size(), 6u);
    EXPECT_EQ(run[3], "finished");
    EXPECT_EQ(run[4], std::to_string(companies));
    EXPECT_EQ(run[5], "0");
}

// A resumed run with no row stored yet writes --out as a new run does: the headers alone.
TEST_F(CliHarvestEndTest, AResumedRunWithoutRowsWritesAnOutFileOfHeaders) {
    const std::string keyword = "灯具@pages=1";
    std::set<std::string> every;
    // Failing paths 0 through 100 covers whatever company numbers the page holds, so the run
    // stores no row; with --retries 0 each failure is final at once.
    for (int n = 0; n <= 100; ++n)  // every company of the page, whichever numbers it has
        every.insert(demosite::CompanyPath(keyword, n));
    site.FailPaths(every);
    ASSERT_EQ(Cli({"search", keyword, "--retries", "0"}).code, 3);
    const std::string out = folder.Path("rows.csv");
    // Resume fails again, so it still exits 3, but --out is written anyway and holds a single
    // line.
    const CliResult resumed = Cli({"resume", "1", "--retries", "0", "--out", out});
    EXPECT_EQ(resumed.code, 3) << resumed.err;
    EXPECT_EQ(Lines(FileText(out), false).size(), 1u) << "the headers alone: " << FileText(out);
}

TEST_F(CliHarvestEndTest, AChangedLayoutIsToldAndGivesThree) {
    site.ChangeLayout();
    const CliResult result = Cli({"search", "灯具@pages=2"});
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_NE(result.err.find("网站的公司页面已改版"), std::string::npos) << result.err;
    EXPECT_EQ(site.DetailRequests(), 10);
}

TEST_F(CliHarvestEndTest, AHealthyRunGivesZeroAndItsSummary) {
    // Without --quiet, both the summary line and the exit code are checked on a run with no
    // failures.
    const CliResult result = RunCli(Store(), {"search", "灯具@pages=1", "--site", site.Address()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("tarvolin-cli: finished: 1 result pages, "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" 0 failed, 0 retries, "), std::string::npos) << result.err;
    // --help is also run against the same store path, because RunCli always needs one.
    const CliResult help = RunCli(Store(), {"--help"});
    EXPECT_NE(help.out.find("3    the run ended, but pages failed"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace tarvolin::testing
