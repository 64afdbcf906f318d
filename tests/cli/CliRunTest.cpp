// tarvolin-cli search and resume as processes against the test site, beside the window-less core.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "CrawlTestSupport.h"
#include "RunFixture.h"
#include "cli/RowFormat.h"
#include "store/HarvestStore.h"

namespace tarvolin::testing {
namespace {

// Joins with the separator between fields, for example {"a", "b"} with "," gives "a,b"; no fields
// give "".
std::string Joined(const std::vector<std::string>& fields, const std::string& separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? separator : "") + fields[i];
    return line;
}

// The sheet's rows, tab-joined, read by a program that is not ours.
std::string XlsxRows(const std::string& path) {
    // Python with openpyxl prints each sheet row joined by tabs, empty cells as empty strings; if
    // the command cannot run, the result is empty.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, openpyxl\n"
        "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
        "    print('\\t'.join('' if v is None else str(v) for v in row))\" '" +
        path + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at end of input or on error, which ends the loop.
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// site and controls come from RunFixture; the window-less core and the CLI processes share the
// same test site.
class CliRunTest : public RunFixture {
protected:
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    CliResult Cli(std::vector<std::string> args) {
        // The site goes in after the second element, so args must hold the command and its
        // operand, as in {"resume", "1", ...}.
        args.insert(args.begin() + 2, {"--site", site.Address()});
        return RunCli(Store(), args);
    }
    // CoreRows joins each row of the in-process run with the given separator, so it can be
    // compared as a set with the program's output.
    std::set<std::string> CoreRows(const std::string& separator) {
        std::set<std::string> rows;
        for (const auto& row : controls.Utf8Rows())
            rows.insert(Joined(row, separator));
        return rows;
    }
    TempFolder folder;
};

TEST_F(CliRunTest, RowsAndOutFilesHoldWhatTheCoreLists) {
    const std::string keyword = "灯具@pages=2";
    // The core harvests the keyword first, and its rows are the expected rows for every output
    // below.
    StartAndFinish(keyword);
    ASSERT_FALSE(controls.Utf8Rows().empty());

    const std::string csv = folder.Path("rows.csv");
    // The --format tsv setting governs standard output only, while --out is written as CSV, so
    // each is checked against its own separator.
    const CliResult tsvRun = Cli({"search", keyword, "--format", "tsv", "--out", csv});
    ASSERT_EQ(tsvRun.code, 0) << tsvRun.err;
    // LineSet drops the header and ignores order, so rows fetched in a different order still
    // match.
    EXPECT_EQ(LineSet(tsvRun.out, true), CoreRows("\t"));
    // Not a terminal: plain lines, no redraws or colours.
    EXPECT_EQ(tsvRun.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(tsvRun.err.find('\x1b'), std::string::npos);
    EXPECT_NE(tsvRun.err.find("搜索完毕"), std::string::npos) << tsvRun.err;

    const std::string csvText = FileText(csv);
    // rfind with position 0 is a prefix check: the file must begin with the three-byte BOM
    // followed by the header.
    ASSERT_EQ(csvText.rfind("\xEF\xBB\xBF公司名,联系人", 0), 0u) << csvText.substr(0, 40);
    EXPECT_EQ(LineSet(csvText, true), CoreRows(","));

    const std::string xlsx = folder.Path("rows.xlsx");
    const CliResult xlsxRun = Cli({"search", keyword, "--quiet", "--out", xlsx});
    ASSERT_EQ(xlsxRun.code, 0) << xlsxRun.err;
    // With no --format, standard output is compared against comma-joined rows.
    EXPECT_EQ(LineSet(xlsxRun.out, true), CoreRows(","));
    EXPECT_EQ(LineSet(XlsxRows(xlsx), true), CoreRows("\t"));
}

TEST_F(CliRunTest, ATerminalGetsOneProgressLineRedrawnInPlaceUnlessQuiet) {
    for (const bool quiet : {false, true}) {
        std::vector<std::string> args = {"search", "灯具@pages=2", "--site", site.Address()};
        if (quiet) args.push_back("--quiet");
        int code = -1;
        const std::string shown = RunCliOnTerminal(Store(), args, &code);
        EXPECT_EQ(code, 0) << shown;
        if (quiet) {
            EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
            EXPECT_EQ(shown.find("rows/s"), std::string::npos) << shown;
        } else {
            // The progress line is redrawn with a carriage return and the erase-line escape.
            EXPECT_NE(shown.find("\r\x1b[Kpage "), std::string::npos) << shown;
            EXPECT_NE(shown.find("rows/s"), std::string::npos) << shown;
            EXPECT_NE(shown.find("搜索完毕"), std::string::npos) << shown;
        }
    }
}

TEST_F(CliRunTest, JsonLinesNameEveryField) {
    const CliResult run = Cli({"search", "灯具@pages=1", "--quiet", "--format", "jsonl"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out, false);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("{\"company\":\"", 0), 0u) << line;
        EXPECT_NE(line.find("\",\"address\":\""), std::string::npos) << line;
    }
}

TEST_F(CliRunTest, InterruptKeepsTheRowsAndResumeFetchesOnlyTheMissingPages) {
    const std::string keyword = "灯具@pages=3";
    const std::size_t companies = SiteRows(keyword).size();
    const std::string out = folder.Path("interrupted.csv");
    CliProcess cli(Store(), {"search", keyword, "--site", site.Address(), "--delay", "40", "--out", out});
    std::string line;
    // Six lines, the header and five rows, are read before SIGINT, so at least five rows must be
    // stored.
    for (int rows = 0; rows <= 5; ++rows)
        ASSERT_TRUE(cli.ReadLine(line)) << cli.Err();
    cli.Signal(SIGINT);
    ASSERT_EQ(cli.Finish(), 130) << cli.Err();

    HarvestStore store;
    ASSERT_EQ(store.Open(Store()).kind, StoreOpening::Ok);
    std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Stopped);
    const long long stored = runs[0].rowCount;
    ASSERT_GE(stored, 5);
    // Fewer rows than companies shows the interrupt landed before the run ended, leaving pages for
    // resume.
    ASSERT_LT(static_cast<std::size_t>(stored), companies);
    EXPECT_EQ(Lines(FileText(out), true).size(), static_cast<std::size_t>(stored));
    // The interrupted --out file and standard output hold the same rows, as many as the store
    // counts.
    EXPECT_EQ(LineSet(FileText(out), true), LineSet(cli.Out(), true));

    const int detailsBefore = site.DetailRequests();
    const std::string all = folder.Path("resumed.csv");
    const CliResult resumed = Cli({"resume", "1", "--quiet", "--out", all});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    // Every link whose row the run has not stored is asked for once more (pages without a row
    // too); none whose row it has.
    const int links = demosite::CatalogueFor(keyword, {}).total;
    // For example, with 30 links and 7 stored rows, resume makes 23 detail requests.
    EXPECT_EQ(site.DetailRequests() - detailsBefore, links - stored);
    const std::size_t fresh = companies - static_cast<std::size_t>(stored);
    // Standard output of the resume carries only the rows it newly fetched.
    EXPECT_EQ(Lines(resumed.out, true).size(), fresh);

    runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Finished);
    EXPECT_EQ(static_cast<std::size_t>(runs[0].rowCount), companies);
    // --out of a resumed run holds the whole run, each company once.
    std::set<std::string> expected;
    for (const auto& row : SiteRows(keyword))
        expected.insert(Joined(row, ","));
    EXPECT_EQ(LineSet(FileText(all), true), expected);
    // The line count equals the company count and the set equals every company, so no row is
    // written twice.
    EXPECT_EQ(Lines(FileText(all), true).size(), companies);
}

TEST_F(CliRunTest, ARunWhoseProgramWasKilledIsResumed) {
    const std::string keyword = "灯具@pages=2";
    {
        CliProcess cli(Store(), {"search", keyword, "--site", site.Address(), "--delay", "40", "--quiet"});
        std::string line;
        for (int rows = 0; rows <= 3; ++rows)
            ASSERT_TRUE(cli.ReadLine(line)) << cli.Err();
        // SIGKILL gives the program no chance to record an outcome; the closing brace then ends
        // the process object before the resume.
        cli.Signal(SIGKILL);
        EXPECT_EQ(cli.Finish(), -1);
    }
    const CliResult resumed = Cli({"resume", "1", "--quiet"});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    HarvestStore store;
    ASSERT_EQ(store.Open(Store()).kind, StoreOpening::Ok);
    const std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Finished);
    EXPECT_EQ(static_cast<std::size_t>(runs[0].rowCount), SiteRows(keyword).size());
}

TEST_F(CliRunTest, ResumingARunThatFinishedIsARuntimeError) {
    ASSERT_EQ(Cli({"search", "灯具@pages=1", "--quiet"}).code, 0);
    const CliResult again = Cli({"resume", "1"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("cannot be resumed"), std::string::npos) << again.err;
    // A run number that does not exist is also a runtime error rather than a bad argument.
    EXPECT_EQ(Cli({"resume", "7"}).code, 1);
}

TEST_F(CliRunTest, BadArgumentsGiveTwoAndAUsageLine) {
    // Each argument list, including an empty one, must be rejected with 2 and a usage text.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"nonsense"},
        {"search"},
        {"search", ""},
        {"search", "x", "--format", "xml"},
        {"search", "x", "--every", "0"},
        {"search", "x", "--out", "rows.txt"},
        {"search", "x", "--proxy-user", "a:b"},
        {"resume", "abc"},
        {"export", "1"},
        {"export", "1", "rows.ods"},
        {"forget"},
        {"forget", "1", "--all"},
    };
    for (const auto& args : cases) {
        const CliResult result = RunCli(Store(), args);
        const std::string shown = Joined(args, " ");
        EXPECT_EQ(result.code, 2) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find("Usage:"), std::string::npos) << shown << "\n" << result.err;
    }
}

TEST_F(CliRunTest, AnUnreachableSiteGivesOneAndItsReason) {
    // The test expects nothing to listen on this port, so every fetch fails to connect.
    const std::string port = std::to_string(UnusedLoopbackPort());
    // Told after one retry of each fetch, one line per fetch on -v.
    const CliResult result =
        RunCli(Store(), {"search", "灯具", "--site", "http://127.0.0.1:" + port, "--retries", "1", "-v"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("无法连接到 127.0.0.1:" + port + "："), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("tarvolin-cli: GET http://127.0.0.1:" + port + "/search/index.php?"),
              std::string::npos)
        << result.err;
    // With -v each fetch line shows zero bytes received and one retry.
    EXPECT_NE(result.err.find(" - 0 bytes "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" retries 1 ("), std::string::npos) << result.err;
    // A site that cannot be reached must not be reported as a search with no results.
    EXPECT_EQ(result.err.find("没有搜索到"), std::string::npos) << result.err;
}

TEST_F(CliRunTest, EveryRequestGoesThroughTheProxyWithItsCredentials) {
    std::mutex mutex;
    std::vector<std::string> targets;
    std::vector<std::string> credentials;
    httplib::Server proxy;
    // The pre-routing handler takes every request before routing: it records the target and the
    // proxy credentials, answers with a page holding no results, and returns Handled so that no
    // route runs.
    proxy.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        targets.push_back(request.target);
        credentials.push_back(request.get_header_value("Proxy-Authorization"));
        response.set_content("<html>nothing here</html>", "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    // bind_to_any_port picks a free port, and listen_after_bind blocks its thread until stop.
    const int port = proxy.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { proxy.listen_after_bind(); });

    // The site itself cannot be reached: only the proxy can answer.
    const std::string site = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    const CliResult result =
        RunCli(Store(), {"search", "灯具", "--site", site, "--proxy", "127.0.0.1:" + std::to_string(port),
                         "--proxy-user", "tarvolin:s3cr@t"});
    // stop must come before join, or join waits forever; after join the vectors are read without
    // the lock.
    proxy.stop();
    serving.join();
    EXPECT_EQ(result.code, 0) << result.err;
    ASSERT_FALSE(targets.empty());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Requests through an HTTP proxy carry the absolute URL, so each target must begin with
        // the unreachable site's search address.
        EXPECT_EQ(targets[i].rfind(site + "/search/index.php?", 0), 0u) << targets[i];
        EXPECT_EQ(credentials[i], "Basic dGFydm9saW46czNjckB0");  // base64 of tarvolin:s3cr@t
    }
}

TEST_F(CliRunTest, NoResultsIsAFinishedRun) {
    // A search with no results still ends as a finished run, exiting 0 with no rows on standard
    // output.
    const CliResult result = Cli({"search", "@none"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("没有搜索到"), std::string::npos) << result.err;
    EXPECT_TRUE(Lines(result.out, true).empty());
}

TEST_F(CliRunTest, AWindowlessRunAndAHeadlessRunNeverOverlapDetailFetches) {
    // The in-process search is started and the CLI run begins while it is still going; a maximum
    // of one detail request in flight means the two never fetch company pages at the same time.
    controls.SetKeyword(U("灯具@pages=2"));
    StartSearch(controls);
    const CliResult headless = Cli({"search", "五金@pages=2", "--quiet"});
    ASSERT_TRUE(WaitUntil(RunEnded));
    ASSERT_EQ(headless.code, 0) << headless.err;
    EXPECT_FALSE(Lines(headless.out, true).empty());
    EXPECT_FALSE(controls.Utf8Rows().empty());
    EXPECT_EQ(site.MaxDetailsInFlight(), 1);
}

TEST_F(CliRunTest, BatchExportsGoToTheChosenFolder) {
    const std::string exports = folder.Path("exports");
    const CliResult result =
        Cli({"search", "灯具@pages=2", "--quiet", "--every", "1", "--export-dir", exports});
    ASSERT_EQ(result.code, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(exports))
        files.push_back(entry.path().filename().string());
    // Sorting by name puts the two export files in their numbered order before their prefixes are
    // checked.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rfind("第1次数据导出  ", 0), 0u) << files[0];
    EXPECT_EQ(files[1].rfind("第2次数据导出  ", 0), 0u) << files[1];
    // Between them the two files hold every listed row.
    EXPECT_EQ(Lines(XlsxRows(exports + "/" + files[0]), true).size() +
                  Lines(XlsxRows(exports + "/" + files[1]), true).size(),
              Lines(result.out, true).size());
}

}  // namespace
}  // namespace tarvolin::testing
