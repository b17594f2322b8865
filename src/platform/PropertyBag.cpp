/*
 * Keeps an ordered list of name/value pairs whose names match without regard to case, and turns it
 * into two byte forms and back. Every accessor goes through find, so the first matching pair wins
 * and a write changes a value in place without moving it. save and load use a QDataStream holding
 * a tag and a count, while saveText and loadText use one typed text line per pair. Both loaders
 * return an empty bag, with false through ok, when any part fails, so a caller never gets a partly
 * read set.
 */
#include "PropertyBag.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QIODevice>

int PropertyBag::find(const QString& key) const
{
    // Linear scan, so cost grows with the number of keys; "Width" and "WIDTH" are the same key.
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
    // A value equal to a valid default is not stored, and any stored copy is dropped, so a read
    // with the same default gives it back. With no default, every value is stored. Example:
    // write("Width", 100, 100) removes "Width", then read("Width", 100) returns 100.
    if (defaultValue.isValid() && value == defaultValue) {
        if (i >= 0)
            m_items.removeAt(i);
        return;
    }
    // An existing key keeps its position and its first spelling; only its value changes.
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
    // load sets the same stream version; both sides must agree for the QVariant encodings to
    // match.
    out.setVersion(QDataStream::Qt_6_0);
    // Layout: the tag constant, the pair count, then key and value for each pair in write order.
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
    // A wrong tag, a negative count or a truncated header stops before any pair is read.
    bool good = in.status() == QDataStream::Ok && magic == 0x50424147 && count >= 0;
    for (qint32 i = 0; good && i < count; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        // Pairs are appended directly rather than through write, so names repeated in the bytes
        // are all kept.
        good = in.status() == QDataStream::Ok;
        if (good)
            bag.m_items.append({key, value});
    }
    if (ok)
        *ok = good;
    // All or nothing: the pairs read before a failure are dropped.
    return good ? bag : PropertyBag();
}

namespace {
// Puts a value on one line that unescapeText can restore. Example: "a", newline, "b" becomes the
// four characters a\nb.
QString escapeText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// Reverses escapeText. A lone trailing backslash, or an escape other than \\, \n, \r and \t,
// returns false and leaves out partly filled.
bool unescapeText(const QString& s, QString* out)
{
    out->clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\')) {
            out->append(s[i]);
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i].unicode()) {
        case '\\': out->append(QLatin1Char('\\')); break;
        case 'n': out->append(QLatin1Char('\n')); break;
        case 'r': out->append(QLatin1Char('\r')); break;
        case 't': out->append(QLatin1Char('\t')); break;
        default: return false;
        }
    }
    return true;
}
}

// Each pair becomes key, " = ", a type tag, ':' and the value. Types not listed below fall to
// String through QVariant::toString, so they come back as strings.
QByteArray PropertyBag::saveText() const
{
    QString text;
    for (const auto& [key, value] : m_items) {
        QString typed;
        switch (value.typeId()) {
        case QMetaType::Bool: typed = value.toBool() ? QStringLiteral("Bool:True") : QStringLiteral("Bool:False"); break;
        case QMetaType::Int:
        // Short widens to Int and UShort to UInt, so the wider type is what loadText gives back.
        case QMetaType::Short: typed = QStringLiteral("Int:") + QString::number(value.toInt()); break;
        case QMetaType::UInt:
        case QMetaType::UShort: typed = QStringLiteral("UInt:") + QString::number(value.toUInt()); break;
        case QMetaType::LongLong: typed = QStringLiteral("Long:") + QString::number(value.toLongLong()); break;
        case QMetaType::Double:
        // 17 significant digits are enough to read back the same double; a Float comes back as a
        // Double.
        case QMetaType::Float: typed = QStringLiteral("Double:") + QString::number(value.toDouble(), 'g', 17); break;
        case QMetaType::QFont: typed = QStringLiteral("Font:") + escapeText(value.value<QFont>().toString()); break;
        case QMetaType::QByteArray: typed = QStringLiteral("Bytes:") + QString::fromLatin1(value.toByteArray().toBase64()); break;
        case QMetaType::QImage: {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The image is saved as PNG in memory and written as base64. If that save fails, the
            // base64 text is empty, and loadText then fails the whole text on this line.
            value.value<QImage>().save(&buffer, "PNG");
            typed = QStringLiteral("Image:") + QString::fromLatin1(png.toBase64());
            break;
        }
        default: typed = QStringLiteral("String:") + escapeText(value.toString()); break;
        }
        // No blank is written after ':', which is why loadText drops at most one leading blank of
        // a String value.
        text += key + QStringLiteral(" = ") + typed + QLatin1Char('\n');
    }
    return text.toUtf8();
}

// Reads line by line and stops at the first bad line. A later line for the same key overwrites the
// earlier value.
PropertyBag PropertyBag::loadText(const QByteArray& bytes, const QString& baseDir, bool* ok)
{
    PropertyBag bag;
    bool good = true;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // CRLF line ends are accepted.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The key ends at the first '=' and the type at the first ':' after it, so the value may
        // itself hold '=' or ':'. Example: "Path = String:a=b:c" gives key "Path", type "String"
        // and raw "a=b:c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const qsizetype colon = eq < 0 ? -1 : line.indexOf(QLatin1Char(':'), eq);
        // An eq of 0 means an empty key; a missing ':' after '=' means there is no type.
        if (eq <= 0 || colon < 0) {
            good = false;
            break;
        }
        const QString key = line.left(eq).trimmed();
        const QString type = line.mid(eq + 1, colon - eq - 1).trimmed();
        const QString raw = line.mid(colon + 1);
        QVariant value;
        bool conv = true;
        if (type == QLatin1String("Bool")) {
            const QString v = raw.trimmed();
            // Anything but True or False, in any case, is an error rather than false.
            conv = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                   || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
            value = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        } else if (type == QLatin1String("Int")) {
            // Base 0 reads "0x1F" as 31 and treats a leading 0 as octal, so "010" is 8.
            value = raw.trimmed().toInt(&conv, 0);
        } else if (type == QLatin1String("UInt")) {
            value = raw.trimmed().toUInt(&conv, 0);
        } else if (type == QLatin1String("Long")) {
            value = raw.trimmed().toLongLong(&conv, 0);
        } else if (type == QLatin1String("Double")) {
            value = raw.trimmed().toDouble(&conv);
        } else if (type == QLatin1String("String")) {
            QString s;
            // Only one leading blank is dropped and trailing blanks are kept, so a string may
            // begin or end with spaces.
            conv = unescapeText(raw.startsWith(QLatin1Char(' ')) ? raw.mid(1) : raw, &s);
            value = s;
        } else if (type == QLatin1String("Font")) {
            QString s;
            QFont f;
            conv = unescapeText(raw.trimmed(), &s) && f.fromString(s);
            value = f;
        } else if (type == QLatin1String("Bytes") || type == QLatin1String("Image")) {
            const QString v = raw.trimmed();
            QByteArray data;
            // A value starting with '@' names a file whose bytes are used; for Image they must
            // still decode as an image.
            if (v.startsWith(QLatin1Char('@'))) {
                // Only files inside baseDir: no absolute names, no way out with "..".
                const QString base = QDir::cleanPath(QDir(baseDir).absolutePath());
                const QString name = v.mid(1);
                const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
                // The name must be relative and the cleaned path must stay below base. Example:
                // base /data with name "../x" cleans to /x and fails. An empty baseDir resolves to
                // the current directory.
                conv = !QDir::isAbsolutePath(name) && path.startsWith(base + QLatin1Char('/'));
                QFile f(path);
                conv = conv && f.open(QIODevice::ReadOnly);
                if (conv)
                    data = f.readAll();
            } else {
                // Strict decoding: a character outside base64 fails the line instead of being
                // skipped.
                auto decoded = QByteArray::fromBase64Encoding(v.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                conv = static_cast<bool>(decoded);
                data = decoded.decoded;
            }
            if (type == QLatin1String("Image")) {
                QImage image;
                conv = conv && image.loadFromData(data);
                value = image;
            } else {
                value = data;
            }
        } else {
            conv = false;
        }
        if (!conv) {
            good = false;
            break;
        }
        // Because lookup goes through find, a repeated key in any case replaces the earlier value
        // and keeps its place.
        const int i = bag.find(key);
        if (i >= 0)
            bag.m_items[i].second = value;
        else
            bag.m_items.append({key, value});
    }
    if (ok)
        *ok = good;
    return good ? bag : PropertyBag();
}
