/*
 * Records every piece of text drawn into a PDF, then rewrites the file's ToUnicode maps so that
 * each glyph maps back to the characters that were drawn. PdfTextRecord::add collects the code
 * points drawn per font, and per face the glyphs in first-drawn order plus the text behind glyphs
 * that shaping replaced. PdfFile::mendTextMaps, run on the written file, parses each ToUnicode
 * CMap and applies the record's aliases and shaped entries. It appends the changed maps as an
 * incremental update with its own cross-reference section and trailer, while PdfReader fetches
 * only the pieces needed.
 */
#include "PdfTextLayer.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {
// Point size is fixed at 12 so that fonts differing only in size share one entry in m_fonts.
QFont cmapKey(const QFont& font)
{
    // The character map does not depend on the size.
    QFont f(font);
    f.setPointSize(12);
    return f;
}

// For every BMP code point the font's glyph, and for every glyph the lowest code point of it.
struct CharMap {
    // Indexed by code point 0..0xFFFF; 0 where the font has no glyph.
    std::vector<quint32> glyphOf;
    // Because the loop below runs upward, each glyph keeps the lowest code point that reaches it.
    QHash<quint32, char32_t> firstOf;

    explicit CharMap(const QRawFont& raw) : glyphOf(0x10000, 0)
    {
        if (!raw.isValid())
            return;
        std::vector<QChar> all(0x10000);
        for (char32_t uc = 0; uc < 0x10000; ++uc)
            all[uc] = (uc >= 0xD800 && uc <= 0xDFFF) ? QChar(0) : QChar(static_cast<char16_t>(uc));
        int n = 0x10000;
        // If the lookup fails, every slot is reset to 0, so the map knows no glyph.
        if (!raw.glyphIndexesForChars(all.data(), 0x10000, glyphOf.data(), &n))
            glyphOf.assign(0x10000, 0);
        // The loop starts at 1, so U+0000, which is also looked up in place of each surrogate code
        // unit, never names a glyph.
        for (char32_t uc = 1; uc < 0x10000; ++uc) {
            const quint32 g = glyphOf[uc];
            if (g != 0 && !firstOf.contains(g))
                firstOf.insert(g, uc);
        }
    }
};
// Character maps depend only on the font: made once per face for the whole program.
std::shared_ptr<const CharMap> charMapOf(const QRawFont& raw)
{
    // Up to 64 valid faces are kept; an invalid font, or one past the limit, gets a map built
    // afresh on each call.
    static QList<QPair<QRawFont, std::shared_ptr<const CharMap>>> made;
    for (const auto& [known, map] : std::as_const(made))
        if (known == raw)
            return map;
    auto map = std::make_shared<const CharMap>(raw);
    if (raw.isValid() && made.size() < 64)
        made.append({raw, map});
    return map;
}
} // namespace

void PdfTextRecord::add(const QFont& font, const QString& text)
{
    // m_seenFonts holds each exact font once, and its index stands for the font in m_seen and
    // m_mapOfSeen.
    qsizetype fontIndex = m_seenFonts.indexOf(font);
    if (fontIndex < 0) {
        m_seenFonts.append(font);
        fontIndex = m_seenFonts.size() - 1;
    }
    // The repeat check is cleared at 4096 pairs to bound its size; a pair seen again afterwards is
    // processed again and only re-adds what the sets and maps already hold.
    if (m_seen.size() >= 4096)
        m_seen.clear();
    const QPair<qsizetype, QString> seen(fontIndex, text);
    if (m_seen.contains(seen))
        return;
    m_seen.insert(seen);
    // m_mapOfSeen leads from an exact font to its size-free entry in m_fonts; -1 until first
    // looked up.
    if (m_mapOfSeen.size() <= fontIndex)
        m_mapOfSeen.resize(fontIndex + 1, -1);
    qsizetype i = m_mapOfSeen[fontIndex];
    if (i < 0) {
        const QFont key = cmapKey(font);
        i = m_fonts.indexOf(key);
        if (i < 0) {
            m_fonts.append(key);
            m_chars.append(QSet<char32_t>());
            i = m_fonts.size() - 1;
        }
        m_mapOfSeen[fontIndex] = i;
    }
    // These per-font code points are what aliases() works from.
    for (char32_t c : text.toUcs4())
        m_chars[i].insert(c);

    // Shaped as the painter shapes it; each face's glyphs in the order drawn.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // A face is keyed by family and style name. Raw fonts already seen are first matched by
    // equality, and each key keeps the first valid raw font given to it.
    auto keyOf = [this](const QRawFont& raw) {
        QString key;
        for (const auto& [known, name] : std::as_const(m_faceNames)) {
            if (known == raw) {
                key = name;
                break;
            }
        }
        if (key.isNull()) {
            key = raw.familyName() + QLatin1Char('\n') + raw.styleName();
            m_faceNames.append({raw, key});
        }
        Face& face = m_faces[key];
        if (!face.raw.isValid())
            face.raw = raw;
        return key;
    };
    bool reshaped = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        Face& face = m_faces[keyOf(run.rawFont())];
        // These are the face's glyphs for the text taken one character at a time, without shaping.
        // A drawn glyph missing from them means shaping replaced characters, as a ligature does.
        const QList<quint32> mapped = face.raw.glyphIndexesForString(text);
        for (quint32 g : run.glyphIndexes()) {
            reshaped = reshaped || !mapped.contains(g);
            // order lists each glyph of the face once, in first-drawn order; shapedEntries
            // compares CID k with order[k].
            if (!face.seen.contains(g)) {
                face.seen.insert(g);
                face.order.append(g);
            }
        }
    }
    if (!reshaped)
        return;
    // Each character's glyph; the characters of a cluster share one glyph at one place.
    QString clusterFace;
    quint32 lastGlyph = 0;
    QPointF lastAt;
    for (qsizetype k = 0; k < text.size();) {
        const qsizetype n = text.at(k).isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(k, n);
        const QList<QGlyphRun> runs = layout.glyphRuns(int(k), int(n));
        k += n;
        // A character without exactly one glyph of its own is skipped and closes any open cluster.
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) {
            clusterFace.clear();
            continue;
        }
        const quint32 g = runs[0].glyphIndexes()[0];
        const QPointF at = runs[0].positions().value(0);
        // The same glyph at the same place as the previous character means one cluster. For an
        // "fi" ligature, "f" records shaped[g] = "f" below, then "i" lands here and makes it "fi".
        if (!clusterFace.isEmpty() && g == lastGlyph && at == lastAt) {
            m_faces[clusterFace].shaped[g].append(ch);
            continue;
        }
        clusterFace.clear();
        lastGlyph = g;
        lastAt = at;
        const QString key = keyOf(runs[0].rawFont());
        Face& face = m_faces[key];
        // A character drawn as its own plain glyph is not shaped. A glyph that already has text
        // keeps its first text, and no cluster is opened for it.
        if (face.raw.glyphIndexesForString(ch).value(0) == g || face.shaped.contains(g))
            continue;
        face.shaped.insert(g, ch);
        clusterFace = key;
    }
}

// Finds the first face whose glyph order agrees with the written CMap and returns that face's
// shaped texts by CID, only where they differ from the written entry. Empty when no face agrees.
QMap<uint, QString> PdfTextRecord::shapedEntries(const QMap<uint, QString>& entries) const
{
    for (const Face& face : m_faces) {
        if (face.shaped.isEmpty())
            continue;
        // Every glyph the writer named must be this face's glyph of that number.
        int matched = 0;
        bool agrees = true;
        for (auto it = entries.cbegin(); agrees && it != entries.cend(); ++it) {
            if (it.key() == 0)
                continue;
            // CID k agrees when k is within the face's order and the face's plain glyph for the
            // entry's text is order[k]; CID 0 is not compared.
            agrees = it.key() < uint(face.order.size())
                     && face.raw.glyphIndexesForString(it.value()).value(0) == face.order[it.key()];
            ++matched;
        }
        // A face with any disagreeing entry, or with no entry compared, is not this map's face.
        if (!agrees || matched == 0)
            continue;
        QMap<uint, QString> out;
        for (qsizetype cid = 1; cid < face.order.size(); ++cid) {
            const auto text = face.shaped.constFind(face.order[cid]);
            if (text != face.shaped.cend() && entries.value(uint(cid)) != *text)
                out.insert(uint(cid), *text);
        }
        return out;
    }
    return {};
}

// For each drawn character whose glyph's lowest code point differs from it, maps that lowest code
// point to the drawn character, so a ToUnicode entry naming it can be rewritten.
QHash<char32_t, char32_t> PdfTextRecord::aliases() const
{
    QSet<char32_t> drawn;
    for (const auto& set : m_chars)
        drawn.unite(set);
    QHash<char32_t, char32_t> out;
    QSet<char32_t> ambiguous;
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const QRawFont primary = QRawFont::fromFont(m_fonts[i]);
        // The same font asked for Simplified Chinese, used only for characters the primary face
        // has no glyph for; its map is fetched at most once per font.
        const QRawFont cjk = QRawFont::fromFont(m_fonts[i], QFontDatabase::SimplifiedChinese);
        const std::shared_ptr<const CharMap> firstMap = charMapOf(primary);
        const CharMap& first = *firstMap;
        std::shared_ptr<const CharMap> fallback;
        for (char32_t c : m_chars[i]) {
            if (c >= 0x10000)
                continue;
            const CharMap* map = &first;
            if (first.glyphOf[c] == 0) {
                if (!fallback)
                    fallback = charMapOf(cjk);
                map = fallback.get();
            }
            const quint32 g = map->glyphOf[c];
            const char32_t named = map->firstOf.value(g, c);
            // Skipped: no glyph, the character is its glyph's lowest code point, or that lowest
            // code point was drawn too. For example, if U+2F00 and U+4E00 share one glyph and only
            // U+4E00 was drawn, U+2F00 maps to U+4E00.
            if (g == 0 || named == c || drawn.contains(named))
                continue;
            // Two different drawn characters behind one named code point make it ambiguous, and
            // such names are dropped below.
            if (out.contains(named) && out.value(named) != c)
                ambiguous.insert(named);
            out.insert(named, c);
        }
    }
    for (char32_t a : ambiguous)
        out.remove(a);
    return out;
}

namespace {
// Reads hex as big-endian UTF-16 code units, two bytes each: "4E00" gives U+4E00, and a lone
// trailing byte is ignored.
QString fromHex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString s;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s.append(QChar(static_cast<char16_t>((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    return s;
}

QByteArray toHex(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The entries of a CMap's bfchar and bfrange blocks; false when it holds a form not read here.
bool parseCMap(const QByteArray& cmap, QMap<uint, QString>& out)
{
    static const QRegularExpression block(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Only hex strings and brackets are kept as tokens; any other text in a block is dropped.
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    const QString text = QString::fromLatin1(cmap);
    auto blocks = block.globalMatch(text);
    while (blocks.hasNext()) {
        const auto b = blocks.next();
        const bool range = b.captured(1) == QLatin1String("bfrange");
        QList<QString> toks;
        auto it = token.globalMatch(b.captured(2));
        while (it.hasNext())
            toks << it.next().captured(0);
        qsizetype i = 0;
        auto hexAt = [&](qsizetype k) { return toks[k].mid(1, toks[k].size() - 2).toLatin1(); };
        while (i < toks.size()) {
            if (!range) {
                // bfchar entries are pairs of hex strings; anything else fails the whole map, and
                // the caller leaves that object as it is.
                if (i + 1 >= toks.size() || !toks[i].startsWith('<') || !toks[i + 1].startsWith('<'))
                    return false;
                out.insert(hexAt(i).toUInt(nullptr, 16), fromHex(hexAt(i + 1)));
                i += 2;
                continue;
            }
            if (i + 2 >= toks.size() || !toks[i].startsWith('<') || !toks[i + 1].startsWith('<'))
                return false;
            const uint lo = hexAt(i).toUInt(nullptr, 16);
            const uint hi = hexAt(i + 1).toUInt(nullptr, 16);
            // A reversed range, or one of more than 0x10000 codes, is refused, which bounds the
            // loops below.
            if (hi < lo || hi - lo > 0xFFFF)
                return false;
            if (toks[i + 2] == QLatin1String("[")) {
                qsizetype k = i + 3;
                for (uint cid = lo; cid <= hi; ++cid, ++k) {
                    if (k >= toks.size() || !toks[k].startsWith('<'))
                        return false;
                    out.insert(cid, fromHex(hexAt(k)));
                }
                if (k >= toks.size() || toks[k] != QLatin1String("]"))
                    return false;
                i = k + 1;
            } else {
                // In the incrementing form the destination's last UTF-16 unit rises by one per
                // code, so <0003> <0005> <0041> gives 3 A, 4 B and 5 C.
                QString dst = fromHex(hexAt(i + 2));
                if (dst.isEmpty())
                    return false;
                for (uint cid = lo; cid <= hi; ++cid) {
                    out.insert(cid, dst);
                    dst[dst.size() - 1] = QChar(static_cast<char16_t>(dst.back().unicode() + 1));
                }
                i += 3;
            }
        }
    }
    return true;
}

// Writes every entry as bfchar blocks of at most 100 lines, in ascending CID order, with two-byte
// codes; 250 entries give blocks of 100, 100 and 50.
QByteArray writeCMap(const QMap<uint, QString>& entries)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<uint> cids = entries.keys();
    for (qsizetype start = 0; start < cids.size(); start += 100) {
        const qsizetype n = std::min<qsizetype>(100, cids.size() - start);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = start; k < start + n; ++k) {
            out += '<' + QByteArray::number(cids[k], 16).rightJustified(4, '0').toUpper() + "> <"
                   + toHex(entries.value(cids[k])) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// The body of object num's stream, inflated; empty when not found or not readable.
QByteArray streamOf(const QByteArray& pdf, int num)
{
    // The last match in the text is used, so a later definition of the same object wins.
    const QRegularExpression head(QStringLiteral("(?:^|[\\r\\n])%1 0 obj\\s*<<(.*?)>>\\s*stream\\r?\\n").arg(num),
                                  QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m;
    const QString latin = QString::fromLatin1(pdf);
    qsizetype from = 0;
    QRegularExpressionMatch last;
    while ((m = head.match(latin, from)).hasMatch()) {
        last = m;
        from = m.capturedEnd();
    }
    if (!last.hasMatch())
        return {};
    const qsizetype start = last.capturedEnd();
    qsizetype end = pdf.indexOf("endstream", start);
    if (end < 0)
        return {};
    while (end > start && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r'))
        --end;
    QByteArray body = pdf.mid(start, end - start);
    const QString dict = last.captured(1);
    if (dict.contains(QLatin1String("/Filter"))) {
        // Only plain FlateDecode is inflated; another filter, or any decode parameters, give
        // empty.
        if (!dict.contains(QLatin1String("/FlateDecode")) || dict.contains(QLatin1String("/DecodeParms")))
            return {};
        // qUncompress reads a four-byte big-endian expected length before the zlib data; here it
        // is 16 times the compressed size, at most 64 MiB.
        const qsizetype guess = std::min<qsizetype>(body.size() * 16, 64 * 1024 * 1024);
        QByteArray withSize(4, '\0');
        withSize[0] = char((guess >> 24) & 0xFF);
        withSize[1] = char((guess >> 16) & 0xFF);
        withSize[2] = char((guess >> 8) & 0xFF);
        withSize[3] = char(guess & 0xFF);
        body = qUncompress(withSize + body);
    }
    return body;
}

qsizetype lastStartXref(const QByteArray& pdf)
{
    // Looks only at the last 64 bytes and gives -1 unless they end with startxref, its offset and
    // %%EOF.
    static const QRegularExpression re(QStringLiteral("startxref\\s+(\\d+)\\s*%%EOF\\s*$"));
    const auto m = re.match(QString::fromLatin1(pdf.right(64)));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Pieces of a file read where needed, so a job of any length is checked and mended without
// holding the whole file.
class PdfReader {
public:
    explicit PdfReader(const QString& path) : m_file(path) {}
    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_size = m_file.size();
        return true;
    }
    qsizetype size() const { return m_size; }
    // Up to len bytes at offset; empty (and failed()) when the read goes wrong.
    QByteArray at(qsizetype offset, qsizetype len)
    {
        // Offset and length are clamped into the file, so a request past the end gives fewer bytes
        // rather than a failure.
        offset = std::clamp<qsizetype>(offset, 0, m_size);
        len = std::clamp<qsizetype>(len, 0, m_size - offset);
        QByteArray out;
        if (!m_file.seek(offset)) {
            m_failed = true;
            return out;
        }
        out = m_file.read(len);
        if (out.size() != len)
            m_failed = true;
        return out;
    }
    QByteArray tail(qsizetype len) { return at(m_size - std::min(len, m_size), std::min(len, m_size)); }
    bool failed() const { return m_failed; }

    // The object numbers of every "/ToUnicode n 0 R" in the file, read a part at a time.
    QSet<int> toUnicodeRefs()
    {
        static const QRegularExpression ref(QStringLiteral("^/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
        // Parts of 1 MiB are read with 256 bytes of overlap, so a reference across a part boundary
        // is read whole; only matches starting inside a part's own 1 MiB count there.
        constexpr qsizetype Part = 1 << 20;
        constexpr qsizetype Overlap = 256;
        QSet<int> maps;
        for (qsizetype from = 0; from < m_size; from += Part) {
            const QByteArray part = at(from, Part + Overlap);
            for (qsizetype i = part.indexOf("/ToUnicode"); i >= 0 && i < Part; i = part.indexOf("/ToUnicode", i + 1)) {
                const auto m = ref.match(QString::fromLatin1(part.mid(i, Overlap)));
                if (m.hasMatch())
                    maps.insert(m.captured(1).toInt());
            }
        }
        return maps;
    }

    // Object num as written at the offset the cross-reference table at xref gives, up to
    // the end of its stream; empty when the table does not say or the object is not there.
    QByteArray objectAt(qsizetype xref, int num)
    {
        const QByteArray head = at(xref, 64);
        // Only the first subsection of the table is read; an object outside it gives empty, and
        // the caller then searches the whole file.
        static const QRegularExpression section(QStringLiteral("^xref\\r?\\n(\\d+) (\\d+)\\s*?\\r?\\n"));
        const auto m = section.match(QString::fromLatin1(head));
        if (!m.hasMatch())
            return {};
        const qint64 first = m.captured(1).toLongLong();
        const qint64 count = m.captured(2).toLongLong();
        if (num < first || num >= first + count)
            return {};
        const QByteArray entry = at(xref + m.capturedEnd() + (num - first) * 20, 20);
        static const QRegularExpression line(QStringLiteral("^(\\d{10}) \\d{5} n[ \\r\\n]{2}$"));
        const auto e = line.match(QString::fromLatin1(entry));
        if (!e.hasMatch())
            return {};
        const qsizetype offset = e.captured(1).toLongLong();
        QByteArray obj;
        // Reads grow 4 KiB, 16 KiB, 64 KiB and so on until endstream appears; a read shorter than
        // asked means the file ended first.
        for (qsizetype len = 4096; len <= m_size; len *= 4) {
            obj = at(offset, len);
            const qsizetype end = obj.indexOf("endstream");
            if (end >= 0) {
                obj.truncate(end + 9);
                break;
            }
            if (obj.size() < len)
                return {};
        }
        const QByteArray start = QByteArray::number(num) + " 0 obj";
        return obj.startsWith(start) && obj.endsWith("endstream") ? obj : QByteArray();
    }

private:
    QFile m_file;
    qsizetype m_size = 0;
    bool m_failed = false;
};
} // namespace

bool PdfFile::isWhole(const QString& path)
{
    PdfReader pdf(path);
    if (!pdf.open() || !pdf.at(0, 5).startsWith("%PDF-"))
        return false;
    const qsizetype xref = lastStartXref(pdf.tail(64));
    // Whole means a PDF header and a last startxref that points inside the file at a classic xref
    // table, with no read failing.
    return xref > 0 && xref < pdf.size() && pdf.at(xref, 4) == "xref" && !pdf.failed();
}

bool PdfFile::mendTextMaps(const QString& path, const PdfTextRecord& drawn)
{
    const QHash<char32_t, char32_t> aliases = drawn.aliases();
    PdfReader pdf(path);
    if (!pdf.open())
        return false;
    const qsizetype size = pdf.size();
    const qsizetype prev = lastStartXref(pdf.tail(64));
    // Without a final startxref there is no table to chain the update to.
    if (prev <= 0)
        return false;
    const QSet<int> maps = pdf.toUnicodeRefs();
    if (pdf.failed())
        return false;
    // Objects are found through the cross-reference table; the whole file is read only for
    // one that it does not place.
    QByteArray whole;
    auto wholeFile = [&]() -> const QByteArray& {
        if (whole.isEmpty())
            whole = pdf.at(0, size);
        return whole;
    };

    QByteArray update;
    QList<QPair<int, qsizetype>> offsets;
    QList<int> sorted(maps.begin(), maps.end());
    std::sort(sorted.begin(), sorted.end());
    for (int num : sorted) {
        QMap<uint, QString> entries;
        const QByteArray obj = pdf.objectAt(prev, num);
        if (!parseCMap(obj.isEmpty() ? streamOf(wholeFile(), num) : streamOf(obj, num), entries))
            continue;
        const QMap<uint, QString> shaped = drawn.shapedEntries(entries);
        bool changed = !shaped.isEmpty();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QList<uint> cps = it.value().toUcs4();
            // Only entries of a single code point are rewritten through aliases.
            if (cps.size() == 1 && aliases.contains(cps[0])) {
                const char32_t to = aliases.value(cps[0]);
                it.value() = QString::fromUcs4(&to, 1);
                changed = true;
            }
        }
        // Shaped texts overwrite any alias rewrite of the same CIDs.
        entries.insert(shaped);
        if (!changed)
            continue;
        const QByteArray cmap = writeCMap(entries);
        // The object starts past the original end, the bytes already added and the leading
        // newline, so the first new object of a 10000-byte file sits at 10001.
        offsets.append({num, size + update.size() + 1});
        update += '\n' + QByteArray::number(num) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size())
                  + " >>\nstream\n" + cmap + "\nendstream\nendobj\n";
    }
    if (offsets.isEmpty())
        return true;

    // The trailer of the update repeats the previous one and points back to it.
    static const QRegularExpression trailer(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref"),
                                            QRegularExpression::DotMatchesEverythingOption);
    auto lastTrailer = [](const QByteArray& text) {
        QRegularExpressionMatch t;
        auto all = trailer.globalMatch(QString::fromLatin1(text));
        while (all.hasNext())
            t = all.next();
        return t;
    };
    QRegularExpressionMatch t = lastTrailer(pdf.tail(64 * 1024));
    if (!t.hasMatch())
        t = lastTrailer(wholeFile());
    if (!t.hasMatch() || pdf.failed())
        return false;
    QString dict = t.captured(1);
    // The old /Prev is removed; the new trailer's /Prev points to the table the file ended with,
    // so readers still reach every older object.
    dict.remove(QRegularExpression(QStringLiteral("/Prev\\s+\\d+")));

    const qsizetype xref = size + update.size();
    update += "xref\n";
    for (const auto& [num, at] : offsets) {
        // Each object is its own one-entry subsection; the line is 20 bytes: ten digits, a space,
        // 00000, a space, n, a space and a newline.
        update += QByteArray::number(num) + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<<" + dict.trimmed().toLatin1() + "\n/Prev " + QByteArray::number(prev) + "\n>>\nstartxref\n"
              + QByteArray::number(xref) + "\n%%EOF\n";

    QFile out(path);
    if (!out.open(QIODevice::Append))
        return false;
    const bool written = out.write(update) == update.size() && out.flush();
    out.close();
    // Success needs every byte written and flushed, and the file grown by exactly the update's
    // length.
    return written && out.error() == QFileDevice::NoError && QFile(path).size() == size + update.size();
}
