#pragma once
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The PDF writer names each glyph's text by the lowest code point in the font's character map
// that leads to the glyph. CJK fonts give one glyph to an ideograph and to its radical form
// (一 and U+2F00, 民 and U+2EA0), so the text layer would read the radicals. The characters
// drawn are collected here, and the written file's text maps are set back to them.
class PdfTextRecord {
public:
    void add(const QFont& font, const QString& text);
    // Code point the writer will name -> the character that was drawn with that glyph.
    QHash<char32_t, char32_t> aliases() const;

private:
    QList<QFont> m_fonts;
    QList<QSet<char32_t>> m_chars;
};

namespace PdfFile {
// Rewrites, as an update appended to the file, every text map (ToUnicode) that names a code
// point of aliases. False when the file could not be read or the update not written whole.
bool mendTextMaps(const QString& path, const QHash<char32_t, char32_t>& aliases);
// The file starts as a PDF, ends with its end marker, and its last cross-reference offset
// points at a cross-reference table.
bool isWhole(const QString& path);
}
