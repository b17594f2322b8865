#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The private-profile functions of the original platform over INI files kept in GBK:
// sections and keys match without regard to case, values are trimmed of blanks and one pair
// of surrounding quotes, line ends are kept, writes are atomic.
namespace ProfileFile {
// Reads a value; at most bufferBytes - 1 GBK bytes come back, never half a character.
// A missing file, section or key gives defaultValue.
QString getString(const QString& section, const QString& key, const QString& defaultValue,
                  const QString& fileName, int bufferBytes = 128);
// Reads many values of one section with one read of the file, each as getString would give it;
// missing keys give "" and, with `found`, false there. Nothing (nullopt) when the file cannot be
// read or the section is missing.
std::optional<QStringList> getStrings(const QString& section, const QStringList& keys, const QString& fileName,
                                      int bufferBytes = 128, QList<bool>* found = nullptr);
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
