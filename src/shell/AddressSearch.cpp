/*
 * Turns the search window's name and company texts into a WHERE fragment with bound values, then
 * runs it on table post and collects the matching ids into an AddressFilter. refusal is checked
 * before a search is made and reports the first enabled field that holds a NUL. condition chooses,
 * per field, between a LIKE pattern and an instr test. filter returns AddressFilter::none() for an
 * empty condition without querying.
 */
#include "AddressSearch.h"

#include "Database.h"

#include <algorithm>

QString AddressSearch::containsPattern(const QString& text)
{
    // Example: "a_b" becomes "%a\_b%", so the underscore matches only an underscore.
    return QLatin1Char('%') + Database::likeEscape(text) + QLatin1Char('%');
}

QString AddressSearch::refusal(bool* inName) const
{
    struct Field {
        bool used;
        const QString& text;
        const char* caption;
    };
    // Each Field refers to the member texts, so the array is only valid inside this call; name
    // comes before unit, so when both hold a NUL the name is the one reported.
    const Field fields[] = {{byName, name, "姓名"}, {byUnit, unit, "单位"}};
    for (const Field& f : fields) {
        if (!f.used || !f.text.contains(QChar(0)))
            continue;
        // The field is identified by its address in the array: true only for fields[0], the name
        // entry.
        if (inName)
            *inName = &f == &fields[0];
        return QStringLiteral("查找的%1中含有无效的空字符（NUL），请删除后再查找。").arg(QString::fromUtf8(f.caption));
    }
    return QString();
}

AddressSearch::Condition AddressSearch::condition() const
{
    Condition c;
    QStringList parts;
    const auto add = [&](const char* column, const QString& text) {
        // LIKE folds only ASCII letters: without one, a plain substring test finds the same rows
        // and reads no pattern.
        const bool folds =
            std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 128 && ch.isLetter(); });
        // Example: "张三" has no ASCII letter and becomes instr(post_name, ?) > 0 bound to "张三";
        // "Li" becomes post_name LIKE ? bound to "%Li%".
        if (folds) {
            parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(column));
            c.params << containsPattern(text);
        } else {
            parts << QStringLiteral("instr(%1, ?) > 0").arg(QLatin1String(column));
            c.params << text;
        }
    };
    // A field that is switched off or empty adds nothing; with both skipped, where stays empty and
    // isEmpty() is true.
    if (byName && !name.isEmpty())
        add("post_name", name);
    if (byUnit && !unit.isEmpty())
        add("post_unit", unit);
    c.where = parts.join(QStringLiteral(" AND "));
    return c;
}

AddressFilter AddressSearch::filter(Database& db) const
{
    const Condition c = condition();
    if (c.isEmpty())
        return AddressFilter::none();
    // c.where holds only column names and "?" marks; the typed texts travel in c.params.
    const QueryResult found = db.query(QStringLiteral("SELECT id FROM post WHERE ") + c.where, c.params);
    QSet<qint64> ids;
    ids.reserve(found.size());
    for (const QVariantList& row : found.rows)
        ids.insert(row.value(0).toLongLong());
    return AddressFilter::idIn(std::move(ids));
}
