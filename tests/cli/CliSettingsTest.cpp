// tarvolin-cli takes its defaults from the settings file the window writes; its options override
// them, and the proxy password comes from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CliProcess.h"
#include "CrawlTestSupport.h"
#include "RecordingProxy.h"
#include "shell/Settings.h"

namespace tarvolin::testing {
namespace {

TEST(CliSettingsTest, TheSettingsFileGivesTheProxyAndTheCommandLineOverridesIt) {
    TempFolder folder;
    const std::string store = folder.Path("harvest.sqlite3");
    RecordingProxy fromFile;
    RecordingProxy fromCommandLine;
    Settings settings;
    settings.proxy = fromFile.Address();
    settings.proxyUser = "tarvolin";
    std::string error;
    // Where the test's tarvolin-cli looks: its own XDG_CONFIG_HOME beside its store.
    ASSERT_TRUE(SaveSettings(folder.Path("XDG_CONFIG_HOME/tarvolin/tarvolin.conf"), settings, &error))
        << error;
    const std::string site = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());

    ::setenv(kProxyPasswordVariable, "s3cr@t", 1);
    const CliResult viaFile = RunCli(store, {"search", "灯具", "--site", site});
    ::unsetenv(kProxyPasswordVariable);
    EXPECT_EQ(viaFile.code, 0) << viaFile.err;
    ASSERT_FALSE(fromFile.Credentials().empty());
    EXPECT_EQ(fromFile.Credentials().front(), "Basic dGFydm9saW46czNjckB0");  // tarvolin:s3cr@t

    const std::size_t before = fromFile.Credentials().size();
    const CliResult viaOptions = RunCli(store, {"search", "灯具", "--site", site, "--proxy",
                                                fromCommandLine.Address(), "--proxy-user", "other:pw"});
    EXPECT_EQ(viaOptions.code, 0) << viaOptions.err;
    EXPECT_EQ(fromFile.Credentials().size(), before);
    ASSERT_FALSE(fromCommandLine.Credentials().empty());
    EXPECT_EQ(fromCommandLine.Credentials().front(), "Basic b3RoZXI6cHc=");  // other:pw
}

}  // namespace
}  // namespace tarvolin::testing
