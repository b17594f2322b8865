#include "ModPrinted.h"

#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QStringList>
#include <QVariantList>

namespace {
std::function<QDate()>& dateSource()
{
    static std::function<QDate()> c;
    return c;
}

QDate today()
{
    return dateSource() ? dateSource()() : QDate::currentDate();
}

QVariant insuredText(const QString& v)
{
    if (v == QLatin1String("1"))
        return QStringLiteral("是");
    if (v == QLatin1String("0"))
        return QStringLiteral("否");
    return QVariant();
}

QVariant contentsText(const QString& v)
{
    if (v == QLatin1String("0"))
        return QStringLiteral("信函");
    if (v == QLatin1String("1"))
        return QStringLiteral("文件资料");
    if (v == QLatin1String("2"))
        return QStringLiteral("物品");
    return QVariant();
}

void report(QWidget* parent, const QString& why)
{
    Dialogs::instance().message(parent, QStringLiteral("打印记录没有全部保存:%1").arg(why), MsgBox::Exclamation,
                                QStringLiteral("提示"));
}
} // namespace

void ModPrinted::setClock(std::function<QDate()> c)
{
    dateSource() = std::move(c);
}

bool ModPrinted::SavePrinted(QWidget* parent)
{
    ModMain& m = ModMain::get();
    const int count = std::min(m.PrintCount, static_cast<int>(m.PrintJob.size()));
    if (count < 1)
        return true;
    if (!m.DbConn || !m.DbConn->isOpen()) {
        report(parent, QStringLiteral("数据库没有打开。"));
        return false;
    }
    const bool ems = m.CurrentKind == 0;
    QString sql = QStringLiteral(
        "INSERT INTO prnted (printed_unit, printed_name, printed_headship, printed_tel, printed_code, "
        "printed_addr, printed_date, printed_type");
    if (ems)
        sql += QStringLiteral(", printed_goods1, printed_goods2, printed_goods3, printed_goodsnum1, printed_goodsnum2, "
                              "printed_goodsnum3, printed_goodsvalue, printed_user, printed_Carrier, printed_price, "
                              "printed_inside");
    const int columns = ems ? 19 : 8;
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    sql += QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');

    const QString type = EnvelopeName(m.CurrentKind);
    const auto& extra = m.EmsExtra;
    Database& db = *m.DbConn;
    try {
        Database::Transaction tx(db);
        try {
            for (int r = 0; r < count; ++r) {
                const QStringList& row = m.PrintJob.at(r);
                QVariantList p;
                for (int c = 0; c < 6; ++c)
                    p << row.value(c);
                p << today().toString(QStringLiteral("yyyy-MM-dd")) << type;
                if (ems) {
                    for (int k = 0; k <= 6; ++k)
                        p << extra[k];
                    p << extra[EmsIndex::SenderName] << extra[EmsIndex::Carrier]
                      << insuredText(extra[EmsIndex::Insured]) << contentsText(extra[EmsIndex::ContentsType]);
                }
                db.exec(sql, p);
            }
        } catch (const RuntimeError& e) {
            tx.commit();
            report(parent, ErrorText::describe(e, QStringLiteral("History")));
            return false;
        }
        tx.commit();
    } catch (const std::exception& e) {
        report(parent, ErrorText::describe(e, QStringLiteral("History")));
        return false;
    }
    return true;
}
