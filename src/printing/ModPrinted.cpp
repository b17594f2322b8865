/*
 * Logs the rows just printed in the history table through PrintedHistory::append, one parameter
 * list per row, up to the same count that PrintEnvelopes prints. The date comes from a clock that
 * a test can replace. EMS rows also carry the express-mail extras, with their coded fields turned
 * into words.
 */
#include "ModPrinted.h"

#include "shell/Database.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"
#include "shell/PrintedHistory.h"
#include "shell/modFunction.h"

#include "platform/Dialogs.h"

#include <QStringList>
#include <QVariantList>

namespace {
// A function-local static, so the clock exists on first use; while it is empty, today() takes the
// system date.
std::function<QDate()>& dateSource()
{
    static std::function<QDate()> c;
    return c;
}

QDate today()
{
    return dateSource() ? dateSource()() : QDate::currentDate();
}

// Any value but "1" or "0", empty included, gives a null QVariant.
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
    // No row to log counts as success.
    if (count < 1)
        return true;
    if (!m.DbConn || !m.DbConn->isOpen()) {
        report(parent, QStringLiteral("数据库没有打开。"));
        return false;
    }
    const bool ems = m.CurrentKind == 0;
    const QString type = EnvelopeName(m.CurrentKind);
    const QString date = today().toString(QStringLiteral("yyyy-MM-dd"));
    const auto& extra = m.EmsExtra;
    QList<QVariantList> rows;
    for (int r = 0; r < count; ++r) {
        const QStringList& row = m.PrintJob.at(r);
        QVariantList p;
        // row.value gives an empty string past a short row's end, so every row yields six values.
        for (int c = 0; c < 6; ++c)
            p << row.value(c);
        p << date << type;
        // EMS rows add extras 0 to 6 and four named extras, making 19 values against 8 for other
        // kinds.
        if (ems) {
            for (int k = 0; k <= 6; ++k)
                p << extra[k];
            p << extra[EmsIndex::SenderName] << extra[EmsIndex::Carrier] << insuredText(extra[EmsIndex::Insured])
              << contentsText(extra[EmsIndex::ContentsType]);
        }
        rows << p;
    }
    try {
        PrintedHistory::append(*m.DbConn, rows, ems);
    } catch (const std::exception& e) {
        report(parent, ErrorText::describe(e, QStringLiteral("History")));
        return false;
    }
    return true;
}
