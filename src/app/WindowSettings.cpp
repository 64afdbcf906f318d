#include "app/WindowSettings.h"

#include "app/MainWindow.h"
#include "app/SecretStore.h"
#include "app/SettingsDialog.h"
#include "crawl/SettingsUse.h"

namespace tarvolin {

namespace {

MessageBoxSpec Warning(const Text& text) {
    MessageBoxSpec box;
    box.text = text;
    box.icon = BoxIcon::Exclamation;
    return box;
}

}  // namespace

WindowSettings::WindowSettings(std::string path, std::unique_ptr<SecretStore> secrets)
    : path_(std::move(path)), secrets_(std::move(secrets)) {}

WindowSettings::~WindowSettings() = default;

void WindowSettings::Apply(const std::function<std::optional<QString>()>& askPassword) {
    settings_ = LoadSettings(path_);
    password_.clear();
    passwordOnlyInMemory_ = false;
    // The secret store may take its time (an unlock prompt) while the window already takes a
    // Start: the proxy is in place before it is asked, so no request goes straight to the site.
    UseCurrentProxy();
    if (!settings_.proxyUser.empty()) {
        if (std::optional<QString> kept = secrets_->Read(kProxyPasswordKey)) {
            password_ = *kept;
        } else if (askPassword) {
            // No secret store answers (or it has none): asked for this session only.
            password_ = askPassword().value_or(QString());
            passwordOnlyInMemory_ = true;
        }
    }
    UseCurrentProxy();
}

bool WindowSettings::Save(const Settings& settings, const QString& password, std::string* error) {
    if (!SaveSettings(path_, settings, error)) return false;
    settings_ = settings;
    password_ = settings.proxyUser.empty() ? QString() : password;
    UseCurrentProxy();  // before the secret store, which may take its time
    if (password_.isEmpty()) {
        secrets_->Remove(kProxyPasswordKey);
        passwordOnlyInMemory_ = false;  // there is none to keep
    } else {
        passwordOnlyInMemory_ = !secrets_->Write(kProxyPasswordKey, password_);
    }
    UseCurrentProxy();
    return true;
}

bool WindowSettings::Edit(MainWindow& window) {
    // From the file, as tarvolin-cli's user may have changed it; the settings in use change only
    // when the dialog's are saved.
    SettingsDialog dialog(LoadSettings(path_), password_, &window);
    if (dialog.exec() != QDialog::Accepted) return false;
    std::string error;
    if (Save(dialog.Chosen(), dialog.Password(), &error)) {
        if (passwordOnlyInMemory_)
            window.ShowMessage(
                Warning("没有找到系统的密码保管服务，代理密码只在这次运行中有效，下次启动时会再次询问。"_t));
        return true;
    }
    window.ShowMessage(Warning("无法保存设置："_t + Utf8Text(error)));
    return false;
}

void WindowSettings::UseCurrentProxy() {
    UseProxy(settings_.proxy, settings_.proxyUser, password_.toStdString());
}

}  // namespace tarvolin
