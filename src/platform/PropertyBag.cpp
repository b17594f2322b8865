#include "PropertyBag.h"

#include <QDataStream>
#include <QIODevice>

int PropertyBag::find(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::read(const QString& key, const QVariant& defaultValue) const
{
    int i = find(key);
    return i < 0 ? defaultValue : m_items[i].second;
}

void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    int i = find(key);
    if (defaultValue.isValid() && value == defaultValue) {
        if (i >= 0)
            m_items.removeAt(i);
        return;
    }
    if (i >= 0)
        m_items[i].second = value;
    else
        m_items.append({key, value});
}

bool PropertyBag::contains(const QString& key) const
{
    return find(key) >= 0;
}

void PropertyBag::remove(const QString& key)
{
    int i = find(key);
    if (i >= 0)
        m_items.removeAt(i);
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& item : m_items)
        out << item.first;
    return out;
}

QByteArray PropertyBag::save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x50424147) << qint32(m_items.size());
    for (const auto& item : m_items)
        out << item.first << item.second;
    return bytes;
}

PropertyBag PropertyBag::load(const QByteArray& bytes, bool* ok)
{
    PropertyBag bag;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 count = 0;
    in >> magic >> count;
    bool good = in.status() == QDataStream::Ok && magic == 0x50424147 && count >= 0;
    for (qint32 i = 0; good && i < count; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        good = in.status() == QDataStream::Ok;
        if (good)
            bag.m_items.append({key, value});
    }
    if (ok)
        *ok = good;
    return good ? bag : PropertyBag();
}
