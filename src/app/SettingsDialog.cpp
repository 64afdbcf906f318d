/*
 * Builds the settings form from a Settings value and the session's password, then reads the edited
 * values back. The stored proxy string is split into a host field and a port spin box, and Chosen
 * joins them again, so the form and the file share one "host:port" form. AskProxyPassword is a
 * separate prompt that tells a cancel apart from an empty answer.
 */
#include "app/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>

namespace tarvolin {

namespace {

// "host:port" apart, and back. A port is the digits after the last colon, when there are any.
void SplitHostPort(const QString& proxy, QString& host, int& port) {
    host = proxy;
    port = 0;
    // The last colon is the one used, so "h:1:8080" gives host "h:1" and port 8080.
    const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return;
    bool number = false;
    const int value = proxy.mid(colon + 1).toInt(&number);
    // A suffix that is not a number or lies outside 1..65535 keeps the whole string as the host
    // with port 0, so "h:70000" stays the host.
    if (!number || value <= 0 || value > 65535) return;
    host = proxy.left(colon);
    port = value;
}

QString JoinHostPort(const QString& host, int port) {
    const QString trimmed = host.trimmed();
    // A blank host means no proxy, so any chosen port is dropped and an empty string is stored.
    if (trimmed.isEmpty()) return {};
    // Port 0, which the spin box shows as its special value text, adds no suffix: "h" with 0 gives
    // "h", with 8080 gives "h:8080".
    return port > 0 ? trimmed + QLatin1Char(':') + QString::number(port) : trimmed;
}

}  // namespace

SettingsDialog::SettingsDialog(const Settings& settings, const QString& password, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("设置"));
    setWindowTitle(QStringLiteral("设置"));
    QString host;
    int port = 0;
    SplitHostPort(QString::fromStdString(settings.proxy), host, port);

    host_ = new QLineEdit(host, this);
    host_->setPlaceholderText(QStringLiteral("不用代理时留空"));
    port_ = new QSpinBox(this);
    port_->setRange(0, 65535);
    port_->setSpecialValueText(QStringLiteral("默认"));
    port_->setValue(port);
    user_ = new QLineEdit(QString::fromStdString(settings.proxyUser), this);
    password_ = new QLineEdit(password, this);
    password_->setEchoMode(QLineEdit::Password);
    delay_ = new QSpinBox(this);
    delay_->setRange(0, Settings::kMaxDelayMs);
    delay_->setSuffix(QStringLiteral(" 毫秒"));
    delay_->setValue(settings.delayMs);
    retries_ = new QSpinBox(this);
    retries_->setRange(0, Settings::kMaxRetries);
    retries_->setValue(settings.retries);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("代理服务器地址："), host_);
    form->addRow(QStringLiteral("端口："), port_);
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密码："), password_);
    form->addRow(QStringLiteral("每个公司页面后等待："), delay_);
    form->addRow(QStringLiteral("失败后重试次数："), retries_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

Settings SettingsDialog::Chosen() const {
    Settings settings;
    settings.proxy = JoinHostPort(host_->text(), port_->value()).toStdString();
    // Host and user are trimmed, while Password returns the password exactly as typed, spaces
    // included.
    settings.proxyUser = user_->text().trimmed().toStdString();
    settings.delayMs = delay_->value();
    settings.retries = retries_->value();
    return settings;
}

QString SettingsDialog::Password() const {
    return password_->text();
}

std::optional<QString> AskProxyPassword(QWidget* parent, const QString& user) {
    bool ok = false;
    const QString password = QInputDialog::getText(
        parent, QStringLiteral("代理服务器密码"),
        QStringLiteral("请输入代理服务器用户 %1 的密码：").arg(user), QLineEdit::Password, QString(), &ok);
    // Cancel gives nothing, while OK on an empty field gives an empty string.
    return ok ? std::optional<QString>(password) : std::nullopt;
}

}  // namespace tarvolin
