// How a headless run ends (finished, Ctrl-C, a closed terminal, a reader that went away) and what
// the store file alone holds then; the backup; forget's question; export's errors and standard
// output; commands that only read never making a store.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliProcess.h"
#include "TestSite.h"
#include "store/HarvestStore.h"

namespace tarvolin::testing {
namespace {

class CliLifecycleTest : public ::testing::Test {
protected:
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    // Cli adds nothing, so store commands such as runs, backup and forget go through unchanged;
    // only Search adds the site.
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(Store(), args); }
    // The extra options follow the site, so Search("k", {"--quiet"}) gives search k --site address
    // --quiet.
    std::vector<std::string> Search(const std::string& keyword, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"search", keyword, "--site", site.Address()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The runs of the store file copied alone, without its -wal and -shm, as a copy by hand takes it.
    std::vector<RunRecord> RunsOfACopyOfTheFileAlone(const std::string& name) {
        const std::string copy = folder.Path(name);
        // Only the main file is copied. A run's outcome and rows show up in the copy only if the
        // program folded its log into that file before it exited; copy_file throws if the target
        // exists, so each caller passes its own name.
        std::filesystem::copy_file(Store(), copy);
        HarvestStore store;
        EXPECT_EQ(store.Open(copy).kind, StoreOpening::Ok) << name;
        return store.Runs();
    }
    TestSite site;
    TempFolder folder;
};

TEST_F(CliLifecycleTest, EveryWayARunEndsLeavesItsRowsInTheStoreFileAlone) {
    struct Ending {
        const char* name;
        int signal;  // 0: runs to its end; -1: the reader of standard output goes away
        int code;
        RunOutcome outcome;
    };
    // Only the run that reaches its end is recorded as Finished; every interruption, including the
    // closed reader, must leave Stopped.
    const Ending endings[] = {
        {"finished", 0, 0, RunOutcome::Finished},         {"ctrl-c", SIGINT, 130, RunOutcome::Stopped},
        {"terminate", SIGTERM, 130, RunOutcome::Stopped}, {"hang-up", SIGHUP, 129, RunOutcome::Stopped},
        {"broken pipe", -1, 141, RunOutcome::Stopped},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Each ending starts from an empty store, so the copy must hold exactly this ending's one
        // run.
        std::filesystem::remove(Store());
        // Interrupted endings run with a 40 ms delay so the signal or closed pipe lands
        // mid-harvest; the broken pipe case has signal -1, which is nonzero, so it is delayed too.
        CliProcess cli(Store(), Search("灯具@pages=3", {"--delay", ending.signal ? "40" : "0", "--quiet"}));
        std::string line;
        if (ending.signal != 0) {
            // Four lines are read, the header and three rows, before interrupting, which is what
            // makes a row count of at least 3 a valid expectation.
            for (int rows = 0; rows <= 3; ++rows)
                ASSERT_TRUE(cli.ReadLine(line)) << cli.Err();
        }
        if (ending.signal > 0) cli.Signal(ending.signal);
        // Closing the read end makes the program's next write to standard output fail, which is
        // expected to end it with 141.
        if (ending.signal < 0) cli.CloseOutput();
        ASSERT_EQ(cli.Finish(), ending.code) << cli.Err();
        EXPECT_FALSE(std::filesystem::exists(Store() + "-wal")) << "the log was folded into the file";

        const std::vector<RunRecord> runs = RunsOfACopyOfTheFileAlone(std::string("copy-") + ending.name);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].outcome, ending.outcome);
        EXPECT_GE(runs[0].rowCount, 3);
    }
}

TEST_F(CliLifecycleTest, ABackupWhileAHarvestRunsIsAConsistentStoreOfItsOwn) {
    // A finished run comes first, so the backup holds one complete run and one still being
    // harvested.
    ASSERT_EQ(Cli(Search("五金@pages=1", {"--quiet"})).code, 0);
    CliProcess running(Store(), Search("灯具@pages=3", {"--delay", "30", "--quiet"}));
    std::string line;
    for (int rows = 0; rows <= 3; ++rows)
        ASSERT_TRUE(running.ReadLine(line)) << running.Err();

    const std::string copy = folder.Path("backup.sqlite3");
    // The backup is a separate process that reads the store while the harvest is still writing to
    // it.
    const CliResult backup = Cli({"backup", copy});
    ASSERT_EQ(backup.code, 0) << backup.err;
    running.Signal(SIGINT);
    EXPECT_EQ(running.Finish(), 130);

    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    HarvestStore store;
    ASSERT_EQ(store.Open(copy).kind, StoreOpening::Ok);
    const std::vector<RunRecord> runs = store.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Finished);
    EXPECT_GT(runs[0].rowCount, 0);
    EXPECT_GE(runs[1].rowCount, 3);
    long long rows = 0;
    // The comma expression counts the row and returns true to go on; the count walked must equal
    // the stored rowCount, so the copied rows and the run's count agree.
    EXPECT_TRUE(store.ForEachRow(runs[1].id, [&](const StoredRow&) { return ++rows, true; }));
    EXPECT_EQ(rows, runs[1].rowCount);

    // Backup refuses a target that is the store or one of its companion files, exiting 1.
    EXPECT_EQ(Cli({"backup", Store()}).code, 1) << "never over the store itself";
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const CliResult over = Cli({"backup", Store() + companion});
        EXPECT_EQ(over.code, 1) << companion;
        EXPECT_NE(over.err.find("is one of the store's own files"), std::string::npos) << over.err;
    }
    // The source store is in a folder that does not exist; backup must fail without creating that
    // folder.
    EXPECT_EQ(RunCli(folder.Path("none/x.sqlite3"), {"backup", folder.Path("b.sqlite3")}).code, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none")));
}

TEST_F(CliLifecycleTest, ForgetAsksOnATerminalAndWithoutOneNeedsYes) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Cli(Search("灯具@pages=1", {"--quiet"})).code, 0);
    auto runCount = [&] { return Lines(Cli({"runs"}).out, false).size(); };

    // Standard input is /dev/null here, so forget without --yes exits 2 and deletes nothing.
    const CliResult unasked = Cli({"forget", "1"});
    EXPECT_EQ(unasked.code, 2);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    EXPECT_EQ(runCount(), 3u);

    int code = -1;
    // On a pseudo-terminal forget asks first. Answering n exits 1 and keeps all three runs;
    // answering y deletes run 1, which leaves two.
    std::string shown = RunCliOnTerminal(Store(), {"forget", "1"}, &code, "n\n");
    EXPECT_EQ(code, 1) << shown;
    EXPECT_NE(shown.find("Delete run 1 (灯具@pages=1, "), std::string::npos) << shown;
    EXPECT_EQ(runCount(), 3u);
    shown = RunCliOnTerminal(Store(), {"forget", "1"}, &code, "y\n");
    EXPECT_EQ(code, 0) << shown;
    EXPECT_EQ(runCount(), 2u);

    EXPECT_EQ(Cli({"forget", "2", "--yes"}).code, 0);
    EXPECT_EQ(Cli({"forget", "--all", "--yes"}).code, 0);
    EXPECT_EQ(runCount(), 0u);
}

TEST_F(CliLifecycleTest, ExportOfNothingIsAnErrorAndDashWritesCsvToStandardOutput) {
    ASSERT_EQ(Cli(Search("灯具@pages=1", {"--quiet"})).code, 0);
    const std::string file = folder.Path("rows.csv");
    ASSERT_EQ(Cli({"export", "1", file}).code, 0);

    const CliResult dash = Cli({"export", "1", "-"});
    ASSERT_EQ(dash.code, 0) << dash.err;
    // LineSet ignores order, so this checks that standard output and the file hold the same lines.
    EXPECT_EQ(LineSet(dash.out, false), LineSet(FileText(file).substr(3), false));  // without the BOM
    EXPECT_EQ(Lines(dash.out, false).front(), "公司名,联系人,电话,手机,传真,邮件,地址");

    std::filesystem::remove(file);
    // A keyword with no stored rows is an error for a file target and for -, and nothing is
    // written to standard output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", "--keyword", "typo", file}, {"export", "--keyword", "typo", "-"}}) {
        const CliResult none = Cli(args);
        EXPECT_EQ(none.code, 1) << args[3];
        EXPECT_NE(none.err.find("no stored rows for the keyword typo"), std::string::npos) << none.err;
        EXPECT_TRUE(none.out.empty()) << none.out;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    // After the failed exports, no file with .part- in its name may be left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(CliLifecycleTest, CommandsThatOnlyReadNeverMakeAStore) {
    // The missing store sits two folders deep. Each read-only command must name it, write nothing
    // to standard output and create neither folder.
    const std::string missing = folder.Path("nothing/here/harvest.sqlite3");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // runs exits 0 with empty output on a missing store, while export and forget exit 1.
    const std::vector<Case> cases = {
        {{"runs"}, 0},
        {{"export", "--all", folder.Path("all.csv")}, 1},
        {{"export", "1", "-"}, 1},
        {{"forget", "--all", "--yes"}, 1},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(missing, c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0];
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find("there is no harvest store at " + missing), std::string::npos)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path("nothing"))) << c.args[0];
    }
}

}  // namespace
}  // namespace tarvolin::testing
