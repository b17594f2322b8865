// fill_list N [sortname]: a temporary program folder with a generated book of N addresses,
// the main window opened offscreen, and the time of its load, of one refill and of a repaint.
#include "platform/AnsiCodec.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/frmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Fills a new book at path with n generated addresses inside one transaction. Units cycle with
// period 7 and end in the row index, so every unit is distinct; names use (i*7)%8 and cities
// (i*13)%9, which spreads the rows over all eight names and all nine cities. Example: i = 10 gives
// unit 3 followed by "10", name 6 and city 4 (130 % 9). Postcodes stay within 100000..899999.
void makeBook(const QString& path, int n)
{
    static const char* units[] = {"北京华信科技有限公司", "上海浦东发展银行", "广州市天河区人民医院",
                                  "成都高新区管委会", "东莞市长安镇政府", "杭州西湖书店", "南京大学出版社"};
    static const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    static const char* cities[] = {"北京", "上海", "广州", "成都", "东莞", "杭州", "南京", "重庆", "厦门"};
    auto db = Database::create(path);
    Database::Transaction tx(*db);
    for (int i = 0; i < n; ++i) {
        db->exec(QStringLiteral("insert into post (post_unit, post_name, post_headship, post_tel, post_code, "
                                "post_addr, post_city) values (?, ?, ?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(units[i % 7]) + QString::number(i), QString::fromUtf8(names[(i * 7) % 8]),
                  QStringLiteral("经理"), QStringLiteral("010-%1").arg(80000000 + i),
                  QString::number(100000 + (i * 37) % 800000), QStringLiteral("某某路%1号").arg(i % 999),
                  QString::fromUtf8(cities[(i * 13) % 9])});
    }
    // The inserts become final only at this commit.
    tx.commit();
}
}

// Takes N (100000 unless given) and an optional sort name, then times the window's Load, a refill
// of the unfiltered list, a scroll to the last row with a forced repaint, and a re-query.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontSubstitution::install();
    // atoi gives 0 for text that is not a number, and std::max turns a negative N into 0.
    const int n = argc > 1 ? std::max(0, atoi(argv[1])) : 100000;
    const QString sortName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir dir;
    // With the program folder set to the temporary directory, option.ini and post.mdb resolve
    // inside it and are removed with it.
    AppPaths::setProgramFolder(dir.path());
    Dialogs::setInstance(std::make_shared<ScriptedDialogs>());
    {
        // option.ini is always created. It stays empty without a sort name; with one, a [sort]
        // section naming it is written in the ANSI code page with CRLF line ends.
        QFile ini(AppPaths::file(QStringLiteral("option.ini")));
        ini.open(QIODevice::WriteOnly);
        if (!sortName.isEmpty())
            ini.write(QByteArray("[sort]\r\nvalue=1\r\nname=") + AnsiCodec::fromUnicode(sortName) + "\r\n");
    }
    QElapsedTimer t;
    t.start();
    makeBook(AppPaths::file(QStringLiteral("post.mdb")), n);
    std::printf("book of %d addresses written in %lld ms\n", n, static_cast<long long>(t.elapsed()));

    frmmain w;
    t.restart();
    if (!w.Load()) {
        std::printf("load failed\n");
        return 1;
    }
    const qint64 load = t.elapsed();
    w.show();
    // Running the event loop once lets the first show and layout finish before the row count is
    // printed.
    QApplication::processEvents();
    std::printf("load: %lld ms (%d rows in the list)\n", static_cast<long long>(load), w.listModel()->rowCount());

    t.restart();
    // Clearing the recordset's filter first makes the timed refill list the whole book.
    ModMain::get().PostRs->clearFilter();
    w.RefillList();
    const qint64 refill = t.elapsed();
    t.restart();
    w.listView()->scrollToBottom();
    // repaint draws at once rather than queueing, so painting the rows at the end falls inside the
    // measured time.
    w.listView()->viewport()->repaint();
    QApplication::processEvents();
    const qint64 paint = t.elapsed();
    std::printf("refill: %lld ms, scroll to the end and repaint: %lld ms\n", static_cast<long long>(refill),
                static_cast<long long>(paint));

    t.restart();
    w.RequeryList();
    std::printf("re-query and refill: %lld ms\n", static_cast<long long>(t.elapsed()));
    w.close();
    // The scripted dialogs are released before the window and the application are destroyed.
    Dialogs::setInstance(nullptr);
    return 0;
}
