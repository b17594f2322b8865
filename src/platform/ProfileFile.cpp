/*
 * Reads and writes INI-style profile files as lists of byte lines, converting names and values
 * through AnsiCodec. Each call reads the whole file with readLines. Lookups find a section with
 * findSection and keys with keyOf, matching names without regard to case. Writes apply the entries
 * with put, then rebuild the text with the file's own line ends and hand it to SafeFile.
 */
#include "ProfileFile.h"

#include "AnsiCodec.h"
#include "AppPaths.h"
#include "SafeFile.h"

#include <QFile>
#include <QHash>
#include <QList>

namespace {

struct Lines {
    QList<QByteArray> lines; // without line ends
    QByteArray eol = "\r\n";
    bool endsWithEol = true;
};

Lines readLines(const QString& path, bool* exists)
{
    Lines result;
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return result;
    QByteArray data = f.readAll();
    // Any CRLF makes the whole file CRLF; otherwise a lone LF makes it LF; with neither, the CRLF
    // default stays.
    if (data.contains("\r\n"))
        result.eol = "\r\n";
    else if (data.contains('\n'))
        result.eol = "\n";
    result.endsWithEol = data.isEmpty() || data.endsWith('\n');
    // For a\r\nb\r\n, split gives a\r, b\r and an empty last item; the empty item is dropped and
    // each \r chopped, leaving a and b.
    result.lines = data.split('\n');
    if (!data.isEmpty() && data.endsWith('\n'))
        result.lines.removeLast();
    // An empty file splits into one empty line, which would be written back as a lone line end, so
    // it is cleared.
    if (data.isEmpty())
        result.lines.clear();
    for (QByteArray& l : result.lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return result;
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QByteArray& line)
{
    QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return {};
    int close = t.indexOf(']');
    QByteArray name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    return AnsiCodec::toUnicode(name.trimmed());
}

bool keyOf(const QByteArray& line, QString* key, QByteArray* value)
{
    int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    QByteArray k = line.left(eq).trimmed();
    // A line whose part before '=' starts with ';' is a comment, not a key; the value keeps its
    // spacing for the caller to trim.
    if (k.startsWith(';'))
        return false;
    *key = AnsiCodec::toUnicode(k);
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// [first, end) of the lines after the section header; first == -1 when the section is missing.
std::pair<int, int> findSection(const QList<QByteArray>& lines, const QString& section)
{
    // Only the first header with a matching name counts; its lines run up to the next header line.
    for (int i = 0; i < lines.size(); ++i) {
        QString s = sectionOf(lines[i]);
        if (!s.isNull() && sameName(s, section)) {
            int j = i + 1;
            while (j < lines.size() && sectionOf(lines[j]).isNull())
                ++j;
            return {i + 1, j};
        }
    }
    return {-1, -1};
}

bool badName(const QString& name)
{
    // A ']' would end a section name early, an '=' would end a key name early, and a line break
    // would split the line; both kinds of name are checked for all of these.
    return name.trimmed().isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(']'))
        || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'));
}

// A value as read: without surrounding blanks and one pair of surrounding quotes.
QByteArray unquoted(const QByteArray& raw)
{
    const QByteArray v = raw.trimmed();
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        return v.mid(1, v.size() - 2);
    return v;
}

// Sets one key in the lines as a write of that key alone would.
void put(Lines& file, const QString& section, const QString& key, const QString& value)
{
    QString clean = value;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    const QByteArray entry = AnsiCodec::fromUnicode(key.trimmed()) + '=' + AnsiCodec::fromUnicode(clean);

    auto [first, end] = findSection(file.lines, section);
    if (first < 0) {
        // A missing section is appended after one blank line, unless the file is empty or already
        // ends with a blank line.
        if (!file.lines.isEmpty() && !file.lines.last().trimmed().isEmpty())
            file.lines.append(QByteArray());
        file.lines.append('[' + AnsiCodec::fromUnicode(section.trimmed()) + ']');
        file.lines.append(entry);
        return;
    }
    int lastContent = first - 1;
    for (int i = first; i < end; ++i) {
        QString k;
        if (keyOf(file.lines[i], &k, nullptr) && sameName(k, key)) {
            // The existing key keeps its own spelling; only the value is replaced, written without
            // quotes even if the old one had them.
            QByteArray existingKey = file.lines[i].left(file.lines[i].indexOf('=')).trimmed();
            file.lines[i] = existingKey + '=' + AnsiCodec::fromUnicode(clean);
            return;
        }
        if (!file.lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    // A new key goes after the last non-blank line of the section: with a=1, a blank line and
    // [next], it lands right after a=1.
    file.lines.insert(lastContent + 1, entry);
}

} // namespace

QString ProfileFile::getString(const QString& section, const QString& key, const QString& defaultValue,
                               const QString& fileName, int bufferBytes)
{
    bool exists = false;
    Lines file = readLines(AppPaths::normalize(fileName), &exists);
    QByteArray found;
    bool have = false;
    if (exists) {
        auto [first, end] = findSection(file.lines, section);
        for (int i = first; first >= 0 && i < end; ++i) {
            QString k;
            QByteArray v;
            if (keyOf(file.lines[i], &k, &v) && sameName(k, key)) {
                found = unquoted(v);
                have = true;
                break;
            }
        }
    }
    if (!have)
        found = AnsiCodec::fromUnicode(defaultValue);
    // The limit is bufferBytes - 1 bytes, as a C buffer leaves room for its terminator: a
    // bufferBytes of 4 allows 3. The default value is cut the same way.
    return AnsiCodec::toUnicode(AnsiCodec::truncate(found, std::max(0, bufferBytes - 1)));
}

std::optional<QStringList> ProfileFile::getStrings(const QString& section, const QStringList& keys,
                                                   const QString& fileName, int bufferBytes, QList<bool>* found)
{
    bool exists = false;
    const Lines file = readLines(AppPaths::normalize(fileName), &exists);
    // A missing file or section gives nullopt, so callers can tell it apart from keys that are
    // present but empty.
    if (!exists)
        return std::nullopt;
    const auto [first, end] = findSection(file.lines, section);
    if (first < 0)
        return std::nullopt;
    // The first line of a key counts, as in getString.
    QHash<QString, QByteArray> values;
    for (int i = first; i < end; ++i) {
        QString k;
        QByteArray v;
        if (keyOf(file.lines[i], &k, &v)) {
            const QString folded = k.toCaseFolded();
            if (!values.contains(folded))
                values.insert(folded, v);
        }
    }
    QStringList out;
    out.reserve(keys.size());
    if (found)
        found->clear();
    // found, when given, gets one flag per key in the order of keys; a missing key gives an empty
    // string.
    for (const QString& key : keys) {
        const auto it = values.constFind(key.toCaseFolded());
        if (found)
            found->append(it != values.constEnd());
        const QByteArray v = it != values.constEnd() ? unquoted(*it) : QByteArray();
        out << AnsiCodec::toUnicode(AnsiCodec::truncate(v, std::max(0, bufferBytes - 1)));
    }
    return out;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value,
                              const QString& fileName)
{
    return writeStrings({{section, key, value}}, fileName);
}

bool ProfileFile::writeStrings(const QList<Entry>& entries, const QString& fileName)
{
    // Every name is checked before the file is read, so one bad entry leaves the file untouched.
    for (const Entry& e : entries) {
        if (badName(e.section) || badName(e.key))
            return false;
    }
    if (entries.isEmpty())
        return true;
    const QString path = AppPaths::normalize(fileName);
    bool exists = false;
    Lines file = readLines(path, &exists);
    // Entries apply in order, so a later entry for the same key wins.
    for (const Entry& e : entries)
        put(file, e.section, e.key, e.value);

    QByteArray out;
    for (int i = 0; i < file.lines.size(); ++i) {
        out += file.lines[i];
        // The last line gets a line end only when the file ended with one; a missing file gets
        // CRLF after every line.
        if (i + 1 < file.lines.size() || file.endsWithEol)
            out += file.eol;
    }
    return SafeFile::writeAll(path, out);
}
