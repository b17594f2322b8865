#include "AddressSearch.h"

#include "Database.h"

QString AddressSearch::containsPattern(const QString& text)
{
    return QLatin1Char('%') + Database::likeEscape(text) + QLatin1Char('%');
}

QString AddressSearch::refusal(bool* inName) const
{
    struct Field {
        bool used;
        const QString& text;
        const char* caption;
    };
    const Field fields[] = {{byName, name, "姓名"}, {byUnit, unit, "单位"}};
    for (const Field& f : fields) {
        if (!f.used || !f.text.contains(QChar(0)))
            continue;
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
    if (byName && !name.isEmpty()) {
        parts << QStringLiteral("post_name LIKE ? ESCAPE '\\'");
        c.params << containsPattern(name);
    }
    if (byUnit && !unit.isEmpty()) {
        parts << QStringLiteral("post_unit LIKE ? ESCAPE '\\'");
        c.params << containsPattern(unit);
    }
    c.where = parts.join(QStringLiteral(" AND "));
    return c;
}

AddressFilter AddressSearch::filter(Database& db) const
{
    const Condition c = condition();
    if (c.isEmpty())
        return AddressFilter::none();
    const QueryResult found = db.query(QStringLiteral("SELECT id FROM post WHERE ") + c.where, c.params);
    QSet<qint64> ids;
    ids.reserve(found.size());
    for (const QVariantList& row : found.rows)
        ids.insert(row.value(0).toLongLong());
    return AddressFilter::idIn(std::move(ids));
}
