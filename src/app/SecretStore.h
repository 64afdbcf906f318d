#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace tarvolin {

// Where the window keeps secrets (the proxy password): the desktop's secret store, or a stand-in
// in tests. Calls wait for their answer on the window thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret under key; nothing when none is kept or no secret store answers.
    virtual std::optional<QString> Read(const QString& key) = 0;
    // False when no secret store took it (none is running): the caller keeps it for this session only.
    virtual bool Write(const QString& key, const QString& secret) = 0;
    virtual bool Remove(const QString& key) = 0;
};

// The desktop's secret store through QtKeychain, never falling back to a plain file.
std::unique_ptr<SecretStore> DesktopSecretStore();

// The key the proxy password is kept under.
inline const QString kProxyPasswordKey = QStringLiteral("proxy-password");

}  // namespace tarvolin
