// list_print OUT.pdf [N]
// Prints a history list of N rows (10000 unless given) as a landscape table through the table
// printer and the PDF printer, and reports the time and the pages.
#include "printing/AppPrinter.h"
#include "printing/modListPrint.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

// Builds a nine-column table of N rows (10000 unless given), prints it landscape to OUT.pdf, and
// checks that this takes under 2 s.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The usage check comes after QApplication is built, so even the usage error runs with Qt set
    // up.
    if (argc < 2) {
        std::fprintf(stderr, "usage: list_print OUT.pdf [N]\n");
        return 2;
    }
    FontSubstitution::install();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int n = argc > 2 ? std::atoi(argv[2]) : 10000;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->onShow = [](const ScriptedDialogs::Shown& s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s.title), qPrintable(s.text));
    };
    Dialogs::setInstance(dialogs);

    // The history window's columns at their on-screen widths (pixels).
    TableSnapshot list;
    const char* captions[] = {"序号", "日期", "单位", "姓名", "职务", "电话", "邮政编码", "地址", "类型"};
    const int widths[] = {45, 80, 140, 70, 60, 90, 70, 200, 100};
    for (int c = 0; c < 9; ++c)
        list.columns.append({QString::fromUtf8(captions[c]), widths[c] * 15.0, TableSnapshot::Left, c + 1});
    // Each row has its serial number, an empty image and eight texts. Dates cycle through days 01
    // to 28 of March 2026, and postcodes are zero-padded to six digits.
    for (int i = 0; i < n; ++i)
        list.rows.append({QString::number(i + 1), QImage(),
                          {QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           QStringLiteral("上海市精密机械制造有限公司第%1分公司").arg(i % 977), QStringLiteral("欧阳志强"),
                           QStringLiteral("总经理"), QStringLiteral("021-6%1").arg(1000000 + i),
                           QStringLiteral("%1").arg(100000 + i % 899999, 6, 10, QLatin1Char('0')),
                           QStringLiteral("上海市浦东新区建国门外大街%1号%2室").arg(i % 999).arg(101 + i % 2000),
                           QStringLiteral("C5号标准信封")}});

    // The backend writes every page into the file given as OUT.pdf.
    auto backend = std::make_shared<QtPrinterBackend>();
    backend->setPdfFile(out);
    AppPrinter::setBackend(backend);
    AppPrinter& printer = AppPrinter::instance();
    printer.setCurrentPrinter(AppPrinter::PdfPrinterName());
    // The printer's current layout is read, turned to landscape and set back, so only the
    // orientation changes.
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    printer.setPageLayout(layout);

    QElapsedTimer timer;
    timer.start();
    const bool printed = modListPrint::PrintListView(list, QStringLiteral("已打印记录"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("rows %d: %s in %.3f s, %lld bytes\n", n, printed ? "printed" : "NOT PRINTED", seconds,
                static_cast<long long>(QFileInfo(out).size()));
    // To pass, the print must succeed within 2 s; the file size is only reported.
    const bool ok = printed && seconds < 2.0;
    std::printf("%s (limit 2 s)\n", ok ? "within the limit" : "OVER THE LIMIT");
    return ok ? 0 : 1;
}
