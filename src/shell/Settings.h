#pragma once

#include <string>

namespace tarvolin {

// What the user set for every harvest, shared by the window and tarvolin-cli: one plain file per
// user, key=value lines named as the command line's long options (so CLI11 reads it too). The
// proxy password is never in it: the window keeps it in the desktop's secret store, the command
// line takes it from --proxy-user or the environment.
struct Settings {
    static constexpr int kDefaultRetries = 3;
    // The most the file (and the window's settings) takes; a value past it reads as the default.
    static constexpr int kMaxDelayMs = 3600000;
    static constexpr int kMaxRetries = 100;

    std::string proxy;              // "proxy": host:port; empty for none
    std::string proxyUser;          // "proxy-user": the user name alone
    int delayMs = 0;                // "delay": waited after each company page
    int retries = kDefaultRetries;  // "retries": a failed fetch tried again this often

    bool operator==(const Settings&) const = default;
};

// $XDG_CONFIG_HOME/tarvolin/tarvolin.conf, else ~/.config/tarvolin/tarvolin.conf; empty without
// a home folder (nothing is read, saving fails).
std::string SettingsPath();

// The settings in the file; defaults for a missing file and for any line that is not understood
// (an unknown key, a number out of range), so a damaged file never stops the program.
Settings LoadSettings(const std::string& path);

// Writes the file (mode 0600, its folder made 0700 when missing) under a temporary name and renames
// it into place. False with the reason in *error.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);

// The environment variable tarvolin-cli takes the proxy password from.
inline constexpr const char* kProxyPasswordVariable = "TARVOLIN_PROXY_PASSWORD";

}  // namespace tarvolin
