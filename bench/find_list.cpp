// find_list N: a temporary program folder with a generated book of N addresses, the main window
// opened offscreen, and the time of searches through the search window, each from "确定" to the
// refilled list, and of the refresh that lists the whole book again.
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/FrmFind.h"
#include "windows/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Builds a five-column book in one transaction. Every city is 北京, units cycle with period 7 and
// end in the row index, and names follow (i*7)%8. The name 张 (index 0) therefore falls on every
// eighth row, and the unit 银行 (index 1) on every seventh.
void makeBook(const QString& path, int n)
{
    static const char* units[] = {"北京华信科技有限公司", "上海浦东发展银行", "广州市天河区人民医院",
                                  "成都高新区管委会", "东莞市长安镇政府", "杭州西湖书店", "南京大学出版社"};
    static const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    auto db = Database::create(path);
    Database::Transaction tx(*db);
    for (int i = 0; i < n; ++i)
        db->exec(QStringLiteral("insert into post (post_unit, post_name, post_code, post_addr, post_city) "
                                "values (?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(units[i % 7]) + QString::number(i), QString::fromUtf8(names[(i * 7) % 8]),
                  QString::number(100000 + (i * 37) % 800000), QStringLiteral("某某路%1号").arg(i % 999),
                  QStringLiteral("北京")});
    // The inserts become final only at this commit.
    tx.commit();
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontSubstitution::install();
    // atoi gives 0 for text that is not a number, and std::max turns a negative N into 0.
    const int n = argc > 1 ? std::max(0, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    AppPaths::setProgramFolder(dir.path());
    Dialogs::setInstance(std::make_shared<ScriptedDialogs>());
    {
        QFile ini(AppPaths::file(QStringLiteral("option.ini")));
        // An empty option.ini is created, so the window loads without any saved options.
        ini.open(QIODevice::WriteOnly);
    }
    makeBook(AppPaths::file(QStringLiteral("post.mdb")), n);
    frmmain w;
    if (!w.Load()) {
        std::printf("load failed\n");
        return 1;
    }
    w.show();
    QApplication::processEvents();
    std::printf("book of %d addresses, %d rows in the list\n", n, w.listModel()->rowCount());

    // Each search fills only the name and company boxes. "出版社99994" matches one row because 99994
    // % 7 = 6 selects 南京大学出版社, so it needs N of at least 99995 (the default gives that). "%" is a
    // name that no generated row contains.
    const struct {
        const char* what;
        const char* name;
        const char* unit;
    } searches[] = {
        {"name, about one row in eight", "张", ""},
        {"company, about one row in seven", "", "银行"},
        {"name and company", "李", "书店"},
        {"company, one row", "", "出版社99994"},
        {"no match", "没有这个人", ""},
        {"percent, no match", "%", ""},
    };
    // Only the slowest search counts against the 300 ms limit; the refresh time is just printed.
    qint64 worst = 0;
    for (const auto& s : searches) {
        // A new FrmFind is built for each search and given ModMain's OnDbRestart as its refill, so
        // FindRecords refills the main window's list.
        FrmFind f(&w);
        f.setRefillList(ModMain::get().OnDbRestart);
        f.TxtName->setText(QString::fromUtf8(s.name));
        f.TxtCompany->setText(QString::fromUtf8(s.unit));
        QElapsedTimer t;
        t.start();
        f.FindRecords();
        // The repaint and the event loop bring the drawing of the refilled list into each search's
        // time.
        w.listView()->viewport()->repaint();
        QApplication::processEvents();
        const qint64 ms = t.elapsed();
        worst = std::max(worst, ms);
        std::printf("search (%s): %lld ms, %d rows\n", s.what, static_cast<long long>(ms), w.listModel()->rowCount());
    }
    QElapsedTimer t;
    t.start();
    // Triggering the menu action takes the same path as a click. The row count printed after it
    // shows whether the whole book is listed again.
    w.menuItem(QStringLiteral("Editmenu"), 7)->trigger(); // 刷新
    QApplication::processEvents();
    std::printf("refresh: %lld ms, %d rows\n", static_cast<long long>(t.elapsed()), w.listModel()->rowCount());
    std::printf("slowest search: %lld ms (%s 300 ms)\n", static_cast<long long>(worst), worst < 300 ? "under" : "OVER");
    w.close();
    Dialogs::setInstance(nullptr);
    // The exit status is 1 when any search took 300 ms or more.
    return worst < 300 ? 0 : 1;
}
