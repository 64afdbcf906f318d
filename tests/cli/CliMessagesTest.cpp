// What the programs tell a user: messages in the headless program's own words and at the right
// moment, --help and --version of both programs without a display, and the bundled site on the
// port the programs use by default, as the README's first headless example needs it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "CrawlTestSupport.h"
#include "SiteContent.h"
#include "TestSite.h"

namespace tarvolin::testing {
namespace {

// Home, settings and data folders of the test's own, as environment settings for env(1).
std::string UserFolders(const TempFolder& folder) {
    std::string settings;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        settings += std::string(" ") + name + "='" + folder.Path(name) + "'";
    return settings;
}

// A program run through the shell without any display; its exit code and what it wrote.
CliResult WithoutDisplay(const TempFolder& folder, const std::string& program, const std::string& arguments) {
    const std::string out = folder.Path("out"), err = folder.Path("err");
    const std::string command = "timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                UserFolders(folder) + " TARVOLIN_STORE='" + folder.Path("harvest.sqlite3") +
                                "' '" + program + "' " + arguments + " >'" + out + "' 2>'" + err +
                                "' </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
}

class CliMessagesTest : public ::testing::Test {
protected:
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(Store(), args); }
    TestSite site;
    TempFolder folder;
};

TEST_F(CliMessagesTest, StandardErrorTellsTheRunInItsOwnWordsAndQuietTellsNothing) {
    const CliResult run = Cli({"search", "灯具@pages=2", "--site", site.Address()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("searching " + site.Address() + " for 灯具@pages=2"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the site has "), std::string::npos) << run.err;
    // The window's status bar and hints are the window's.
    for (const char* windowText : {"温馨提醒", "右键", "暂停中", "状态：", "搜索结果：", "成功获取"})
        EXPECT_EQ(run.err.find(windowText), std::string::npos) << windowText << " in\n" << run.err;

    const CliResult quiet = Cli({"search", "灯具@pages=1", "--site", site.Address(), "-q"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_FALSE(quiet.out.empty());
}

TEST_F(CliMessagesTest, ADeadProxyIsNamedAsTheProxy) {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    const CliResult run = Cli(
        {"search", "灯具@pages=1", "--site", site.Address(), "--proxy", proxy, "--quiet", "--retries", "0"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("the proxy " + proxy + " cannot be reached"), std::string::npos) << run.err;
    EXPECT_EQ(site.Searches().size(), 0u);
}

TEST_F(CliMessagesTest, AnOutFileThatCannotBeMadeFailsBeforeTheFirstRequest) {
    for (const std::string& out : {folder.Path("missing/rows.xlsx"), folder.Path("missing/rows.csv")}) {
        const CliResult run = Cli({"search", "灯具@pages=1", "--site", site.Address(), "--out", out});
        EXPECT_EQ(run.code, 1) << out;
        EXPECT_NE(run.err.find("--out cannot be written: " + out), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("[ERROR]"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_EQ(site.Searches().size(), 0u);
}

// A failure after the harvest (the folder went meanwhile) is told in the program's words, not the
// spreadsheet writer's.
TEST_F(CliMessagesTest, AnOutFileThatCannotBeWrittenAtTheEndIsToldInOurWords) {
    const std::string gone = folder.Path("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    const std::string out = gone + "/rows.xlsx";
    CliProcess cli(Store(),
                   {"search", "灯具@pages=2", "--site", site.Address(), "--delay", "20", "--out", out});
    std::string line;
    ASSERT_TRUE(cli.ReadLine(line)) << cli.Err();
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(cli.Finish(), 1);
    EXPECT_NE(cli.Err().find(out + ": the spreadsheet could not be written"), std::string::npos) << cli.Err();
    EXPECT_EQ(cli.Err().find("[ERROR]"), std::string::npos) << cli.Err();
    EXPECT_GT(Lines(cli.Out(), true).size(), 0u) << "the rows still went to standard output";
}

// Pages that failed give 3, but an --out file that was not written is the greater failure.
TEST_F(CliMessagesTest, AnOutFileNotWrittenOutweighsFailedPages) {
    const std::string gone = folder.Path("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    const std::string keyword = "灯具@pages=2";
    site.FailPaths({demosite::CompanyPath(keyword, 2)});
    CliProcess cli(Store(), {"search", keyword, "--site", site.Address(), "--delay", "20", "--retries", "0",
                             "--out", gone + "/rows.csv"});
    std::string line;
    ASSERT_TRUE(cli.ReadLine(line)) << cli.Err();
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(cli.Finish(), 1) << cli.Err();
    EXPECT_NE(cli.Err().find(" 1 failed, "), std::string::npos) << cli.Err();
}

TEST_F(CliMessagesTest, ASitePortOfTenOrLessIsABadArgument) {
    for (const char* address :
         {"http://127.0.0.1:8", "http://127.0.0.1:10/", "127.0.0.1:0", "http://h:99999"}) {
        const CliResult run = Cli({"search", "灯具", "--site", address});
        EXPECT_EQ(run.code, 2) << address << ": " << run.err;
        EXPECT_NE(run.err.find("port"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Cli({"search", "灯具@pages=1", "--site", site.Address(), "--quiet"}).code, 0);
}

TEST_F(CliMessagesTest, BothProgramsAnswerHelpAndVersionWithoutADisplay) {
    struct Case {
        std::string program;
        std::string arguments;
        int code;
        std::string out;  // a piece of standard output
        std::string err;  // a piece of standard error
    };
    const std::vector<Case> cases = {
        {TARVOLIN_CLI, "--version", 0, "tarvolin-cli 1.", ""},
        {TARVOLIN_CLI, "--help", 0, "141", ""},
        {TARVOLIN_WINDOW, "--version", 0, "tarvolin 1.", ""},
        {TARVOLIN_WINDOW, "--help", 0, "tarvolin-cli", ""},
        {TARVOLIN_WINDOW, "", 1, "", "tarvolin: no display"},
    };
    for (const Case& c : cases) {
        const CliResult run = WithoutDisplay(folder, c.program, c.arguments);
        EXPECT_EQ(run.code, c.code) << c.program << " " << c.arguments << "\n" << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (c.code == 1) {
            EXPECT_EQ(Lines(run.err, false).size(), 1u) << run.err;
        }
    }
    const std::string help = WithoutDisplay(folder, TARVOLIN_CLI, "--help").out;
    for (const char* code : {"0 ", "1 ", "2 ", "3 ", "129", "130", "141"})
        EXPECT_NE(help.find("\n  " + std::string(code)), std::string::npos) << code << " in\n" << help;
}

// The bundled site started as a user starts it, its output into files; stopped with the object.
class DemoSite {
public:
    explicit DemoSite(const std::string& output) : out_(output), err_(output + ".err") {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen(out_.c_str(), "w", stdout);
            std::freopen(err_.c_str(), "w", stderr);
            ::execl(TARVOLIN_DEMO_SITE, TARVOLIN_DEMO_SITE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~DemoSite() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // The address it told, or empty once it has ended or after a few seconds.
    std::string Address() {
        for (int i = 0; i < 250; ++i) {
            const std::string told = FileText(out_);
            if (told.find('\n') != std::string::npos) return told;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    std::string Err() const { return FileText(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
};

// The README's first headless example, in its order: the site on its default port, then a search
// with no site named. Skipped when something else holds the port.
TEST_F(CliMessagesTest, TheDemoSiteTakesTheProgramsDefaultPort) {
    DemoSite demo(folder.Path("site"));
    const std::string address = demo.Address();
    if (address.empty() && demo.Err().find("Port 8418 is taken") != std::string::npos)
        GTEST_SKIP() << "port 8418 is taken here: " << demo.Err();
    ASSERT_EQ(address, "http://127.0.0.1:8418\n") << demo.Err();

    // A second site finds the port taken and says so.
    const CliResult second = WithoutDisplay(folder, TARVOLIN_DEMO_SITE, "");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("Port 8418 is taken"), std::string::npos) << second.err;

    const std::string search = "env -u TARVOLIN_SITE " + UserFolders(folder) + " TARVOLIN_STORE='" + Store() +
                               "' '" TARVOLIN_CLI "' search '灯具@pages=1' --quiet >'" +
                               folder.Path("rows.csv") + "'";
    const int status = std::system(search.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_GT(Lines(FileText(folder.Path("rows.csv")), true).size(), 0u);
}

}  // namespace
}  // namespace tarvolin::testing
