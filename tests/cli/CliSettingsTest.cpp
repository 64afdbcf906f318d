// tarvolin-cli takes its defaults from the settings file the window writes; its options override
// them, and the proxy password comes from the environment.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "CliProcess.h"
#include "shell/Settings.h"

namespace tarvolin::testing {
namespace {

// A proxy on 127.0.0.1 that answers every request with an empty page and notes what it saw.
class RecordingProxy {
public:
    RecordingProxy() {
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            credentials_.push_back(request.get_header_value("Proxy-Authorization"));
            response.set_content("<html>nothing here</html>", "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~RecordingProxy() {
        server_.stop();
        serving_.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Credentials() {
        std::lock_guard lock(mutex_);
        return credentials_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
    std::mutex mutex_;
    std::vector<std::string> credentials_;
};

TEST(CliSettingsTest, TheSettingsFileGivesTheProxyAndTheCommandLineOverridesIt) {
    TempFolder folder;
    const std::string store = folder.Path("harvest.sqlite3");
    RecordingProxy fromFile;
    RecordingProxy fromCommandLine;
    Settings settings;
    settings.proxy = fromFile.Address();
    settings.proxyUser = "tarvolin";
    std::string error;
    // Where the test's tarvolin-cli looks: XDG_CONFIG_HOME beside its store.
    ASSERT_TRUE(SaveSettings(store + ".config/tarvolin/tarvolin.conf", settings, &error)) << error;
    const std::string site = "http://127.0.0.1:" + std::to_string(ClosedPort());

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
