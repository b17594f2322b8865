/*
 * Reads and writes the proxy section through clsINI. The password is kept in SecretStore under a
 * key derived from the settings file's folder, and goes into the file only when the store refuses
 * it.
 */
#include "ProxySettings.h"

#include "SecretStore.h"
#include "shell/clsINI.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString Read = QStringLiteral("proxy");
const QString Written = QStringLiteral("Proxy");
}

QString ProxySettings::secretKey(const QString& optionIni)
{
    const QFileInfo info(optionIni);
    // canonicalFilePath is empty for a folder that does not exist, so the absolute path is used
    // instead; for /opt/app/option.ini the key is proxy@/opt/app.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QStringLiteral("proxy@") + (folder.isEmpty() ? info.absolutePath() : folder);
}

ProxySettings ProxySettings::load(const QString& optionIni, bool withPassword)
{
    clsINI ini;
    ProxySettings s;
    s.state = ini.ReadInt(Read, QStringLiteral("proxystate"), optionIni, 0);
    s.url = ini.ReadIni(Read, QStringLiteral("ProxyUrl"), optionIni);
    s.port = ini.ReadIni(Read, QStringLiteral("Proxyport"), optionIni);
    s.name = ini.ReadIni(Read, QStringLiteral("Proxyname"), optionIni);
    if (!withPassword)
        return s;
    const std::optional<QString> secret = SecretStore::instance().read(secretKey(optionIni));
    // A store that holds nothing, or cannot be used, leaves the password that is stored in the
    // file.
    s.password = secret && !secret->isEmpty() ? *secret : ini.ReadIni(Read, QStringLiteral("Proxypassword"), optionIni);
    return s;
}

bool ProxySettings::save(const QString& optionIni) const
{
    clsINI ini;
    bool ok = ini.WriteIni(Written, QStringLiteral("ProxyState"), QString::number(state), optionIni);
    // Each write runs even after an earlier one failed; ok only remembers the failure.
    ok = ini.WriteIni(Written, QStringLiteral("ProxyUrl"), url, optionIni) && ok;
    ok = ini.WriteIni(Written, QStringLiteral("Proxyport"), port, optionIni) && ok;
    ok = ini.WriteIni(Written, QStringLiteral("Proxyname"), name, optionIni) && ok;

    SecretStore& store = SecretStore::instance();
    const QString key = secretKey(optionIni);
    QString inFile;
    if (password.isEmpty())
        store.remove(key);
    else if (!store.write(key, password))
        inFile = password;
    // Owner only before the password goes in (the file's rewrites keep the mode); a file that
    // cannot be closed to others does not get it.
    if (!inFile.isEmpty() && !QFile::setPermissions(optionIni, QFile::ReadOwner | QFile::WriteOwner)) {
        inFile.clear();
        ok = false;
    }
    // Written every time, so the file's copy is emptied whenever the store holds the password or
    // the owner-only mode could not be set.
    ok = ini.WriteIni(Written, QStringLiteral("Proxypassword"), inFile, optionIni) && ok;
    return ok;
}
