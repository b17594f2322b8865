#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The host's saved property set: values by name, names without regard to case, a default
// per key on both sides, and a value equal to its default not stored.
class PropertyBag {
public:
    QVariant read(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = QVariant());
    bool contains(const QString& key) const;
    void remove(const QString& key);
    int size() const { return static_cast<int>(m_items.size()); }
    QStringList keys() const;
    void clear() { m_items.clear(); }

    // Byte form for files and resources (QDataStream: QImage, QFont, QColor survive).
    QByteArray save() const;
    static PropertyBag load(const QByteArray& bytes, bool* ok = nullptr);

    // Text form for shipped sets: UTF-8, one "Key = Type:Value" line per entry in write order;
    // empty lines and lines starting with '#' are skipped. Types: Bool (True/False), Int, UInt,
    // Long, Double, String (\\, \n, \r, \t escaped), Font (QFont::toString), Bytes (base64) and
    // Image (base64 PNG). On reading, "Bytes:@name" takes the bytes of the file `name` relative to
    // baseDir. A line that cannot be read fails the whole text.
    QByteArray saveText() const;
    static PropertyBag loadText(const QByteArray& text, const QString& baseDir = QString(), bool* ok = nullptr);

private:
    int find(const QString& key) const;
    QList<std::pair<QString, QVariant>> m_items; // in write order
};

// What a control reads of its host (the ambient properties).
struct Ambient {
    QString displayName;
    bool userMode = true;
};
