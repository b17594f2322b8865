#pragma once
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QSet>
#include <QString>

// The PDF writer names each glyph's text by the lowest code point in the font's character map
// that leads to the glyph. CJK fonts give one glyph to an ideograph and to its radical form
// (一 and U+2F00, 民 and U+2EA0), so the text layer would read the radicals. The characters
// drawn are collected here, and the written file's text maps are set back to them.
// Glyphs that text shaping puts in place of the mapped ones (the digits and "…" that follow
// Latin letters in CJK fonts) are in no character map, and the writer leaves them out of the
// text map; a ligature is named by its presentation form (ﬃ for "ffi"). Their text is taken
// from the shaping of the drawn text.
class PdfTextRecord {
public:
    void add(const QFont& font, const QString& text);
    // Code point the writer will name -> the character that was drawn with that glyph.
    QHash<char32_t, char32_t> aliases() const;
    // For a font's text map (glyph number in the file's font -> text), the entries of its
    // shaped glyphs that are missing or name other text; none when it matches no face drawn.
    QMap<uint, QString> shapedEntries(const QMap<uint, QString>& entries) const;

private:
    // Texts already added, by the exact font they were drawn in: adding one again changes
    // nothing, so it is not shaped again. Bounded; forgotten when full.
    QList<QFont> m_seenFonts;
    QSet<QPair<qsizetype, QString>> m_seen;
    // For each of m_seenFonts its place in m_fonts (-1 not yet looked up).
    QList<qsizetype> m_mapOfSeen;
    // The face key of each raw font met.
    QList<QPair<QRawFont, QString>> m_faceNames;

    QList<QFont> m_fonts;
    QList<QSet<char32_t>> m_chars;

    // A face as the writer numbers its glyphs: in the order first drawn, after glyph 0.
    struct Face {
        QRawFont raw;
        QList<quint32> order{0};
        QSet<quint32> seen{0};
        QHash<quint32, QString> shaped;
    };
    QHash<QString, Face> m_faces;
};

namespace PdfFile {
// Rewrites, as an update appended to the file, every text map (ToUnicode) that names a code
// point of drawn's aliases or lacks the text of a shaped glyph. False when the file could not
// be read or the update not written whole.
bool mendTextMaps(const QString& path, const PdfTextRecord& drawn);
// The file starts as a PDF, ends with its end marker, and its last cross-reference offset
// points at a cross-reference table.
bool isWhole(const QString& path);
}
