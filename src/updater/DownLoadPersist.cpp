// DownLoad's saved property set.

#include "DownLoad.h"

#include "platform/PropertyBag.h"

namespace {
// The values of a new control; a key holding one of them is not stored.
const QString kProxyUrl = QStringLiteral("192.168.0.1");
const QString kProxyPort = QStringLiteral("1080");
const QString kUrl = QStringLiteral("http://localhost/");
const int kChunk = 1024;
const QString kSaveLocation = QStringLiteral("File1.tmp");
}

// Each key falls back to the value of a new control when absent. Only CHUNK goes through its
// setter, so a stored zero or negative size becomes 1024 and a propertyChanged("CHUNK") is
// emitted; every other field is assigned directly without a signal.
void DownLoad::ReadProperties(const PropertyBag& bag)
{
    m_proxy = bag.read(QStringLiteral("CProxy"), false).toBool();
    m_proxyUrl = bag.read(QStringLiteral("CProxyUrl"), kProxyUrl).toString();
    m_proxyPort = bag.read(QStringLiteral("CProxyPort"), kProxyPort).toString();
    m_promptOverwrite = bag.read(QStringLiteral("PromptOverwrite"), false).toBool();
    m_onlineCheck = bag.read(QStringLiteral("OnlineCheck"), false).toBool();
    m_keepType = bag.read(QStringLiteral("KeepType"), false).toBool();
    m_url = bag.read(QStringLiteral("URL"), kUrl).toString();
    // For example, a stored CHUNK of 0 reads back as 1024, not 0.
    setCHUNK(bag.read(QStringLiteral("CHUNK"), kChunk).toInt());
    m_saveLocation = bag.read(QStringLiteral("SaveLocation"), kSaveLocation).toString();
}

// The third argument of each write is the new-control value from the table above. A field still at
// that value leaves its key unstored, so a later read gets the same value back from its own
// default.
void DownLoad::WriteProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("CProxy"), m_proxy, false);
    bag.write(QStringLiteral("cproxyurl"), m_proxyUrl, kProxyUrl);
    bag.write(QStringLiteral("cProxyPort"), m_proxyPort, kProxyPort);
    bag.write(QStringLiteral("PromptOverwrite"), m_promptOverwrite, false);
    bag.write(QStringLiteral("OnlineCheck"), m_onlineCheck, false);
    bag.write(QStringLiteral("KeepType"), m_keepType, false);
    bag.write(QStringLiteral("URL"), m_url, kUrl);
    bag.write(QStringLiteral("CHUNK"), m_chunk, kChunk);
    bag.write(QStringLiteral("SaveLocation"), m_saveLocation, kSaveLocation);
}
