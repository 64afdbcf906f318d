#pragma once

#include <QDialog>
#include <optional>

#include "shell/Settings.h"

class QLineEdit;
class QSpinBox;

namespace tarvolin {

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

// The password dialog shown when the secret store has none: nothing when cancelled.
std::optional<QString> AskProxyPassword(QWidget* parent, const QString& user);

}  // namespace tarvolin
