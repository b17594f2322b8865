#include "AddressSearch.h"

#include "Database.h"

QString AddressSearch::containsPattern(const QString& text)
{
    return QLatin1Char('%') + Database::likeEscape(text) + QLatin1Char('%');
}

QString AddressSearch::refusal(Database& db, bool* inName) const
{
    struct Field {
        bool used;
        const QString& text;
        const char* column;
        const char* caption;
    };
    const Field fields[] = {{byName, name, "post_name", "姓名"}, {byUnit, unit, "post_unit", "单位"}};
    for (const Field& f : fields) {
        if (!f.used || f.text.isEmpty())
            continue;
        const QString caption = QString::fromUtf8(f.caption);
        if (inName)
            *inName = &f == &fields[0];
        if (f.text.contains(QChar(0)))
            return QStringLiteral("查找的%1中含有无效的空字符（NUL），请删除后再查找。").arg(caption);
        // SQLite counts characters, not UTF-16 units.
        const qsizetype length = f.text.toUcs4().size();
        const QVariant longest =
            db.scalar(QStringLiteral("SELECT max(length(%1)) FROM post").arg(QLatin1String(f.column)));
        if (!longest.isNull() && length > longest.toLongLong())
            return QStringLiteral("查找的%1太长：地址簿中最长的%1只有 %2 个字，没有记录能含有这 %3 个字。")
                .arg(caption)
                .arg(longest.toLongLong())
                .arg(length);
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
