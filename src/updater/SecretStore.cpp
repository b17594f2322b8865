/*
 * Gives the rest of the program one SecretStore, created lazily as a KeychainStore unless
 * setInstance put another in. It turns qtkeychain's asynchronous jobs into calls that block in a
 * local event loop for at most five seconds.
 */
#include "SecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("envprint-update");
constexpr int WaitMs = 5000;

std::shared_ptr<SecretStore>& slot()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

// Runs a job to its end (or gives up after a while); returns its error, or -1 when it did not end.
int runJob(QKeychain::Job* job, QString* text = nullptr)
{
    QEventLoop loop;
    int result = -1;
    // The loop is the connection's context, so a job that finishes after the wait has ended no
    // longer writes into the gone locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        result = j->error();
        if (text && result == QKeychain::NoError)
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                *text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job that already finished inside start has set result, and then no loop is run.
    if (result == -1)
        loop.exec();
    return result;
}

} // namespace

SecretStore& SecretStore::instance()
{
    if (!slot())
        slot() = std::make_shared<KeychainStore>();
    return *slot();
}

void SecretStore::setInstance(std::shared_ptr<SecretStore> store)
{
    slot() = std::move(store);
}

std::optional<QString> KeychainStore::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(Service);
    // No plain-text fallback inside the library; callers fall back to the settings file
    // themselves.
    job->setInsecureFallback(false);
    job->setKey(key);
    QString text;
    const int error = runJob(job, &text);
    if (error == QKeychain::NoError)
        return text;
    if (error == QKeychain::EntryNotFound)
        return QString();
    return std::nullopt;
}

bool KeychainStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job) == QKeychain::NoError;
}

bool KeychainStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(Service);
    job->setInsecureFallback(false);
    job->setKey(key);
    const int error = runJob(job);
    // Deleting a missing entry counts as success.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
