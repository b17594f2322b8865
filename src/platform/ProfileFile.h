#pragma once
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
}
