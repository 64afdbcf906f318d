/*
 * Keeps secrets in the system keychain under the service name "tarvolin", one entry per key. Each
 * QtKeychain job is run synchronously: it starts, a local event loop spins until the job reports
 * finished, and the job's error decides the result.
 */
#include <qt6keychain/keychain.h>
#include <QEventLoop>

#include "app/SecretStore.h"

namespace tarvolin {

namespace {

const QString kService = QStringLiteral("tarvolin");

// Runs a job to its end in a local event loop; false when it failed.
bool Finish(QKeychain::Job& job) {
    QEventLoop loop;
    // Connected before start, so a job that finishes at once is not missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

class KeychainStore : public SecretStore {
public:
    std::optional<QString> Read(const QString& key) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        // Any error, a missing entry included, reads as no secret.
        if (!Finish(job)) return std::nullopt;
        return job.textData();
    }
    bool Write(const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        return Finish(job);
    }
    bool Remove(const QString& key) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        // A key that was never stored counts as removed.
        return Finish(job) || job.error() == QKeychain::EntryNotFound;
    }
};

}  // namespace

std::unique_ptr<SecretStore> DesktopSecretStore() {
    return std::make_unique<KeychainStore>();
}

}  // namespace tarvolin
