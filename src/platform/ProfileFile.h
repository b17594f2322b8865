#pragma once
#include <QList>
#include <QString>

// The private-profile functions of the original platform over INI files kept in GBK:
// sections and keys match without regard to case, values are trimmed of blanks and one pair
// of surrounding quotes, line ends are kept, writes are atomic.
namespace ProfileFile {
// Reads a value; at most bufferBytes - 1 GBK bytes come back, never half a character.
// A missing file, section or key gives defaultValue.
QString getString(const QString& section, const QString& key, const QString& defaultValue,
                  const QString& fileName, int bufferBytes = 128);
// Writes a value, creating the file, section or key as needed. CR and LF are removed from the
// value; a section or key holding "]", "=" or a line break, or an empty one, is refused.
bool writeString(const QString& section, const QString& key, const QString& value,
                 const QString& fileName);

struct Entry {
    QString section;
    QString key;
    QString value;
};
// Writes many values with one write of the file; the file ends as the same values written one by
// one with writeString would leave it. Nothing is written when a name is refused.
bool writeStrings(const QList<Entry>& entries, const QString& fileName);
}
