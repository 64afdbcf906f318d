// Settings: the file both programs read, the password kept apart from it, and the proxy they set
// reaching the requests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <CLI/CLI.hpp>

#include <QLineEdit>
#include <QSpinBox>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "RecordingProxy.h"
#include "StoreWindowFixture.h"
#include "app/SecretStore.h"
#include "app/SettingsDialog.h"
#include "app/WindowSettings.h"
#include "crawl/SettingsUse.h"
#include "shell/Settings.h"
#include "web/FetchPage.h"

namespace tarvolin::testing {
namespace {

// The desktop's secret store as a map; "not running" refuses every call.
class FakeSecretStore : public SecretStore {
public:
    explicit FakeSecretStore(std::map<QString, QString>& kept, bool running = true)
        : kept_(kept), running_(running) {}
    std::optional<QString> Read(const QString& key) override {
        if (whileAsked) whileAsked();
        if (!running_ || !kept_.count(key)) return std::nullopt;
        return kept_[key];
    }
    bool Write(const QString& key, const QString& secret) override {
        if (whileAsked) whileAsked();
        if (running_) kept_[key] = secret;
        return running_;
    }
    bool Remove(const QString& key) override {
        kept_.erase(key);
        return running_;
    }

    // What happens meanwhile, as a Start pressed while a real store waits for its unlock prompt.
    std::function<void()> whileAsked;

private:
    std::map<QString, QString>& kept_;
    bool running_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SettingsTest : public ::testing::Test {
protected:
    TestFolder folder;
    const std::string path = folder.Path("config/tarvolin/tarvolin.conf");
    std::map<QString, QString> kept;
};

TEST_F(SettingsTest, SavedSettingsComeBackWithThePasswordOnlyInTheSecretStore) {
    WindowSettings settings(path, std::make_unique<FakeSecretStore>(kept));
    Settings chosen;
    chosen.proxy = "proxy.example:3128";
    chosen.proxyUser = "销售部 \"bob\"";
    chosen.delayMs = 250;
    chosen.retries = 5;
    std::string error;
    ASSERT_TRUE(settings.Save(chosen, QStringLiteral("s3cr@t=密码"), &error)) << error;

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find("s3cr@t"), std::string::npos) << text;
    EXPECT_EQ(kept[kProxyPasswordKey], QStringLiteral("s3cr@t=密码"));
    EXPECT_EQ(LoadSettings(path), chosen);
    EXPECT_FALSE(settings.PasswordOnlyInMemory());

    // The command line's parser reads the same file, under the long options' names.
    CLI::App app;
    std::string proxy, user;
    int delay = 0, retries = 0;
    app.add_option("--proxy", proxy);
    app.add_option("--proxy-user", user);
    app.add_option("--delay", delay);
    app.add_option("--retries", retries);
    app.set_config("--config", path);
    ASSERT_NO_THROW(app.parse(std::vector<std::string>{}));
    EXPECT_EQ(proxy, chosen.proxy);
    EXPECT_EQ(user, chosen.proxyUser);
    EXPECT_EQ(delay, 250);
    EXPECT_EQ(retries, 5);

    // A later save replaces the file, never leaving a temporary one, and a user-less proxy drops the secret.
    chosen.proxyUser.clear();
    ASSERT_TRUE(settings.Save(chosen, QStringLiteral("ignored"), &error)) << error;
    EXPECT_EQ(kept.count(kProxyPasswordKey), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("config/tarvolin")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SettingsTest, AFileWithNonsenseGivesDefaultsForWhatItCannotRead) {
    std::filesystem::create_directories(folder.Path("config/tarvolin"));
    std::ofstream(path)
        << "[section]\n# note\nproxy = \"h:1\"\ndelay=-5\nretries=many\nunknown=1\nnoequals\n";
    Settings expected;
    expected.proxy = "h:1";
    EXPECT_EQ(LoadSettings(path), expected);
    EXPECT_EQ(LoadSettings(folder.Path("missing.conf")), Settings());
}

TEST_F(SettingsTest, ThePathFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", folder.Path("x").c_str(), 1);
    EXPECT_EQ(SettingsPath(), folder.Path("x") + "/tarvolin/tarvolin.conf");
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsTest, WithoutASecretStoreThePasswordIsAskedForAndKeptForTheSessionOnly) {
    Settings chosen;
    chosen.proxy = "127.0.0.1:9";
    chosen.proxyUser = "bob";
    std::string error;
    {
        WindowSettings saving(path, std::make_unique<FakeSecretStore>(kept, false));
        ASSERT_TRUE(saving.Save(chosen, QStringLiteral("pw"), &error)) << error;
        EXPECT_TRUE(saving.PasswordOnlyInMemory());
    }
    WindowSettings later(path, std::make_unique<FakeSecretStore>(kept, false));
    int asked = 0;
    later.Apply([&] {
        ++asked;
        return std::optional<QString>(QStringLiteral("pw"));
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(later.PasswordOnlyInMemory());
    // A proxy without a user has no password to keep, nor to warn about.
    chosen.proxyUser.clear();
    ASSERT_TRUE(later.Save(chosen, QString(), &error)) << error;
    EXPECT_FALSE(later.PasswordOnlyInMemory());

    // With a secret store that has it, nobody is asked.
    kept[kProxyPasswordKey] = QStringLiteral("pw");
    WindowSettings kept_(path, std::make_unique<FakeSecretStore>(kept));
    kept_.Apply([&] {
        ++asked;
        return std::nullopt;
    });
    EXPECT_EQ(asked, 1);
}

TEST_F(SettingsTest, TheDialogShowsAndGivesBackHostPortAndTheRest) {
    Settings settings;
    settings.proxy = "10.0.0.1:8080";
    settings.proxyUser = "bob";
    settings.delayMs = 1500;
    settings.retries = 2;
    SettingsDialog dialog(settings, QStringLiteral("pw"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(dialog.ProxyHost()->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(dialog.ProxyPort()->value(), 8080);
    EXPECT_EQ(dialog.ProxyPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.Chosen(), settings);
    EXPECT_EQ(dialog.Password(), QStringLiteral("pw"));
    dialog.ProxyHost()->setText(QStringLiteral("  "));
    EXPECT_EQ(dialog.Chosen().proxy, "") << "an empty address is no proxy";
}

// The settings reach the requests: a proxy on 127.0.0.1 sees them with their credentials.
TEST_F(SettingsTest, RequestsGoThroughTheChosenProxyWithItsCredentials) {
    RecordingProxy proxy;
    CreateSharedSession();
    WindowSettings settings(path, std::make_unique<FakeSecretStore>(kept));
    Settings chosen;
    chosen.proxy = proxy.Address();
    chosen.proxyUser = "tarvolin";
    chosen.delayMs = 40;
    chosen.retries = 1;
    std::string error;
    ASSERT_TRUE(settings.Save(chosen, QStringLiteral("s3cr@t"), &error)) << error;
    const Text page = FetchPage(Utf8Text("http://127.0.0.1:8418/company/1.html"));
    DestroySharedSession();
    const std::vector<std::string> targets = proxy.Targets();
    const std::vector<std::string> credentials = proxy.Credentials();

    EXPECT_NE(TextToUtf8(page).find("through the proxy"), std::string::npos);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "http://127.0.0.1:8418/company/1.html");
    EXPECT_EQ(credentials[0], "Basic dGFydm9saW46czNjckB0");  // base64 of tarvolin:s3cr@t
    const RunOptions options = RunOptionsFrom(settings.Current());
    EXPECT_EQ(options.detailDelay, std::chrono::milliseconds(40));
    EXPECT_EQ(options.retries, 1);
}

// A request made while the secret store is being asked, on start and on saving, already goes
// through the chosen proxy, never straight to the site.
TEST_F(SettingsTest, NoRequestPassesTheProxyWhileTheSecretStoreIsAsked) {
    RecordingProxy proxy;
    Settings chosen;
    chosen.proxy = proxy.Address();
    chosen.proxyUser = "tarvolin";
    kept[kProxyPasswordKey] = QStringLiteral("s3cr@t");
    std::string error;
    ASSERT_TRUE(SaveSettings(path, chosen, &error)) << error;
    CreateSharedSession();
    const auto fetch = [] { FetchPage(Utf8Text("http://127.0.0.1:8418/company/1.html")); };
    {
        auto secrets = std::make_unique<FakeSecretStore>(kept);
        secrets->whileAsked = fetch;
        WindowSettings starting(path, std::move(secrets));
        starting.Apply(nullptr);
    }
    DestroySharedSession();  // a fresh session, with no proxy of the start's
    CreateSharedSession();
    {
        auto secrets = std::make_unique<FakeSecretStore>(kept);
        secrets->whileAsked = fetch;
        WindowSettings saving(path, std::move(secrets));
        ASSERT_TRUE(saving.Save(chosen, QStringLiteral("s3cr@t"), &error)) << error;
    }
    DestroySharedSession();
    EXPECT_EQ(proxy.Targets().size(), 2u);
}

}  // namespace
}  // namespace tarvolin::testing

namespace tarvolin::testing {
namespace {

// The real secret store where no session bus runs (as on a server, or under CI): it refuses to
// keep the password, keeps it in no file instead, and answers at once.
TEST(DesktopSecretStoreTest, WithoutASecretServiceNothingIsKeptAndNobodyWaits) {
    TestFolder folder;
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + folder.Path("no-bus").c_str());
    qputenv("HOME", folder.Path("home").c_str());
    QElapsedTimer elapsed;
    elapsed.start();
    {
        const std::unique_ptr<SecretStore> secrets = DesktopSecretStore();
        EXPECT_FALSE(secrets->Write(kProxyPasswordKey, QStringLiteral("s3cr@t")));
        EXPECT_FALSE(secrets->Read(kProxyPasswordKey).has_value());
    }
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("home"))) << "no file holds the password instead";
    if (hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("HOME", oldHome);
}

}  // namespace
}  // namespace tarvolin::testing
