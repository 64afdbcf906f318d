#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/Settings.h"

class QLineEdit;
class QSpinBox;

namespace tarvolin {

class SecretStore;

// "设置": the proxy (address and port, user, password), the wait after each company page and the
// retries. The settings go to the file both programs read; the password only to the secret store.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(const Settings& settings, const QString& password, QWidget* parent = nullptr);

    Settings Chosen() const;
    QString Password() const;

    QLineEdit* ProxyHost() const { return host_; }
    QSpinBox* ProxyPort() const { return port_; }
    QLineEdit* ProxyUser() const { return user_; }
    QLineEdit* ProxyPassword() const { return password_; }
    QSpinBox* Delay() const { return delay_; }
    QSpinBox* Retries() const { return retries_; }

private:
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QSpinBox* retries_ = nullptr;
};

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
    bool Edit(class MainWindow& window);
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

// The password dialog shown when the secret store has none: nothing when cancelled.
std::optional<QString> AskProxyPassword(QWidget* parent, const QString& user);

}  // namespace tarvolin
