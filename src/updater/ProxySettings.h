#pragma once
#include <QString>

// The proxy section of option.ini. The password lives in the system's secret store where one
// runs; otherwise in the file, which is then made readable by its owner only.
struct ProxySettings {
    int state = 0; // non-zero: use the proxy
    QString url;
    QString port;
    QString name;
    QString password;

    // withPassword false: the secret store is not asked (a locked one may keep a caller waiting).
    static ProxySettings load(const QString& optionIni, bool withPassword = true);
    // Writes every value; false when one of the writes failed.
    bool save(const QString& optionIni) const;
    // The secret store's key for the password of this program folder.
    static QString secretKey(const QString& optionIni);
};
