#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/Settings.h"

namespace tarvolin {

class MainWindow;
class SecretStore;

// The settings of the window's program: the file, the secret store and the password of this
// session, applied to the shared session's proxy. Window thread only.
class WindowSettings {
public:
    WindowSettings(std::string path, std::unique_ptr<SecretStore> secrets);
    ~WindowSettings();

    // Reads the file and the password, and points the session at the proxy. When a user is set but
    // no secret store gives the password, asks for it (askPassword; nothing: no password).
    void Apply(const std::function<std::optional<QString>()>& askPassword);
    // Shows the dialog modal to the window; OK saves and applies. False when cancelled or the file
    // could not be written (told to the user through parent's message boxes).
    bool Edit(MainWindow& window);
    // Saves and applies these settings and password; false with the reason in *error.
    bool Save(const Settings& settings, const QString& password, std::string* error);

    const Settings& Current() const { return settings_; }
    const std::string& Path() const { return path_; }
    // The password is kept here for this session when the secret store did not take it.
    bool PasswordOnlyInMemory() const { return passwordOnlyInMemory_; }

private:
    void UseCurrentProxy();

    std::string path_;
    std::unique_ptr<SecretStore> secrets_;
    Settings settings_;
    QString password_;
    bool passwordOnlyInMemory_ = false;
};

}  // namespace tarvolin
