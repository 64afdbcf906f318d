// tarvolin-cli runs, export and forget over a store filled by headless runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliProcess.h"
#include "TestSite.h"

namespace tarvolin::testing {
namespace {

class CliStoreTest : public ::testing::Test {
protected:
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(Store(), args); }
    // Changes the store file behind the program's back, through Python's own SQLite; the SQL goes
    // in on standard input, so it needs no quoting.
    bool ChangeStore(const std::string& sql) {
        const std::string command =
            "/usr/bin/python3 -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
            "c.executescript(sys.stdin.read()); c.commit()\" '" +
            Store() + "'";
        FILE* python = ::popen(command.c_str(), "w");
        if (!python) return false;
        std::fputs(sql.c_str(), python);
        return ::pclose(python) == 0;
    }
    std::size_t RowsIn(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return Lines(text.str(), true).size();
    }
    TestSite site;
    TempFolder folder;
};

TEST_F(CliStoreTest, RunsAreListedExportedAndForgotten) {
    for (const char* keyword : {"灯具@pages=2", "灯具@pages=2", "五金@pages=1"})
        ASSERT_EQ(Cli({"search", keyword, "--site", site.Address(), "--quiet"}).code, 0);

    const CliResult runs = Cli({"runs"});
    ASSERT_EQ(runs.code, 0) << runs.err;
    const std::vector<std::string> lines = Lines(runs.out, false);
    ASSERT_EQ(lines.size(), 3u) << runs.out;
    EXPECT_EQ(lines[0].rfind("1\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\t灯具@pages=2\tfinished\t"), std::string::npos) << lines[0];
    // id, start, keyword, outcome, rows, failed pages
    auto rowsOf = [](const std::string& line) {
        const std::size_t failed = line.rfind('\t');
        EXPECT_EQ(line.substr(failed + 1), "0") << line;
        return std::stoul(line.substr(line.rfind('\t', failed - 1) + 1));
    };
    const std::size_t perRun = rowsOf(lines[0]);
    const std::size_t other = rowsOf(lines[2]);
    ASSERT_GT(perRun, 0u);

    struct Case {
        std::vector<std::string> args;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {{"1"}, perRun},
        {{"--all"}, 2 * perRun + other},
        {{"--keyword", "灯具@pages=2"}, 2 * perRun},
        {{"--all", "--unique"}, perRun + other},
        {{"--keyword", "灯具@pages=2", "--unique"}, perRun},
    };
    for (const Case& c : cases) {
        const std::string file = folder.Path("export.csv");
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const CliResult result = Cli(args);
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(RowsIn(file), c.rows) << args[1];
    }
    EXPECT_EQ(Cli({"export", "9", folder.Path("none.csv")}).code, 1);

    ASSERT_EQ(Cli({"forget", "1", "--yes"}).code, 0);
    EXPECT_EQ(Lines(Cli({"runs"}).out, false).size(), 2u);
    EXPECT_EQ(Cli({"forget", "1", "--yes"}).code, 1);
    ASSERT_EQ(Cli({"forget", "--all", "--yes"}).code, 0);
    EXPECT_TRUE(Cli({"runs"}).out.empty());
}

// A store whose runs do not read is an error, never an empty listing or a run that is not there.
TEST_F(CliStoreTest, RunsThatCannotBeReadAreAnError) {
    ASSERT_EQ(Cli({"search", "灯具@pages=1", "--site", site.Address(), "--quiet"}).code, 0);
    ASSERT_TRUE(ChangeStore("ALTER TABLE runs RENAME COLUMN keyword TO keyword_moved"));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"runs"}, {"export", "1", folder.Path("rows.csv")}}) {
        const CliResult result = Cli(args);
        EXPECT_EQ(result.code, 1) << args[0] << ": " << result.err;
        EXPECT_NE(result.err.find("the runs cannot be read: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("keyword"), std::string::npos) << "with the store's reason: " << result.err;
        EXPECT_EQ(result.out, "") << args[0];
    }
}

// A store that refuses the run's end: the rows are out, and the terminal says the run will read
// as interrupted before the program ends.
TEST_F(CliStoreTest, ARunEndTheStoreRefusesIsTold) {
    ASSERT_EQ(Cli({"search", "灯具@pages=1", "--site", site.Address(), "--quiet"}).code, 0);
    ASSERT_TRUE(
        ChangeStore("CREATE TRIGGER refused BEFORE UPDATE OF outcome ON runs "
                    "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    const CliResult run = Cli({"search", "五金@pages=1", "--site", site.Address(), "--quiet"});
    EXPECT_FALSE(run.out.empty());
    EXPECT_NE(run.err.find("本次搜索的结束无法记录到数据库（"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("refused here"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tarvolin::testing
