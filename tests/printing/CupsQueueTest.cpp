#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempProgramFolder.h"

#include "printing/AppPrinter.h"
#include "printing/ModPreviewPrint.h"
#include "printing/modListPrint.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

// Runs against a CUPS queue that tests/printing/cups/run.sh sets up (its defaults: landscape,
// two pages a sheet); skipped without it.
namespace {


// Words of every page as pdftotext places them: text -> (page, left, top, right, bottom) in points.
QMultiMap<QString, QList<double>> words(const QString& pdf)
{
    QMultiMap<QString, QList<double>> out;
    const QString html = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QStringList pages = html.split(page);
    for (int p = 1; p < pages.size(); ++p) {
        auto it = word.globalMatch(pages[p]);
        while (it.hasNext()) {
            const auto m = it.next();
            // The spooled file's text is not mended; radicals read as their ideographs.
            out.insert(m.captured(5).normalized(QString::NormalizationForm_KC),
                       {double(p), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()});
        }
    }
    return out;
}

// The queue writes its file once the job is done: true when it did within a minute.
bool waitForQueue(const QString& output)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000
           && !(QFileInfo(output).size() > 0 && runProgram(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty()))
        QThread::msleep(200);
    return QFileInfo(output).size() > 0;
}

TEST(CupsQueue, JobsLandUprightOneEnvelopeASheet)
{
    const QString queue = qEnvironmentVariable("ENVPRINT_CUPS_QUEUE");
    const QString output = qEnvironmentVariable("ENVPRINT_CUPS_OUTPUT");
    if (queue.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "no CUPS queue (tests/printing/cups/run.sh sets one up)";

    const struct {
        const char* layout;
        int kind;
        int orientation;
        bool turned; // the page lies on the sheet with its top at the sheet's left edge
    } cases[] = {
        {"ini/ZL.ini", 3, 1, false},
        // C4 always prints landscape on its form.
        {"ini/C4.ini", 1, 2, true},
    };
    // The sheet in points.
    const double sheetWidth = 229.1 * 72 / 25.4, sheetHeight = 324.1 * 72 / 25.4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        QFile::remove(output);
        TempProgramFolder folder;
        ASSERT_TRUE(folder.copyFromBuild(QString::fromLatin1(c.layout)));
        ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("option.ini")));
        AppPrinter::setBackend(std::make_shared<QtPrinterBackend>());
        ModMain& m = ModMain::get();
        m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        SenderStore(m.DbConn).save({"深圳市南山区科技园", "远航信息技术有限公司", "赵立新", "518057", "0755-1", ""});
        m.CurrentKind = c.kind;
        m.PaperOrientation = c.orientation;
        m.FillPrintJob({{"北京电子科技有限公司", "欧阳建国", "总经理", "010-1", "100020", "北京市朝阳区建国路", "北京"},
                        {"上海浦江贸易有限公司", "李秀英", "女士", "021-2", "200135", "上海市浦东新区世纪大道", "上海"},
                        {"广州南方有限公司", "王大山", "先生", "020-3", "510000", "广州市天河区天河路", "广州"}});

        // The same job on the PDF printer is the reference.
        const QString reference = folder.file(QStringLiteral("reference.pdf"));
        ASSERT_TRUE(AppPrinter::instance().setCurrentPrinter(AppPrinter::PdfPrinterName()));
        folder.dialogs().fileAnswers << reference;
        ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());

        ASSERT_TRUE(AppPrinter::instance().setCurrentPrinter(queue)) << qPrintable(AppPrinter::instance().printerNames().join(','));
        ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
        EXPECT_EQ(folder.dialogs().messageCount(), 0) << qPrintable(folder.dialogs().messages().join('\n'));

        ASSERT_TRUE(waitForQueue(output)) << "the queue wrote nothing";

        const QString info = runProgram(QStringLiteral("pdfinfo"), {output});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << qPrintable(info);
        const QString pageInfo = runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("3"), output});
        static const QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        auto sizes = size.globalMatch(pageInfo);
        int pages = 0;
        while (sizes.hasNext()) {
            const auto s = sizes.next();
            ++pages;
            EXPECT_NEAR(s.captured(2).toDouble(), sheetWidth, 3) << qPrintable(pageInfo);
            EXPECT_NEAR(s.captured(3).toDouble(), sheetHeight, 3) << qPrintable(pageInfo);
        }
        EXPECT_EQ(pages, 3) << qPrintable(pageInfo);
        EXPECT_FALSE(pageInfo.contains(QRegularExpression(QStringLiteral("rot:\\s+[1-9]")))) << qPrintable(pageInfo);

        // Every word on the sheet and at the place where the PDF printer puts it on the page
        // (turned a quarter to the left for a landscape page), unscaled.
        const auto want = words(reference);
        const auto got = words(output);
        ASSERT_FALSE(want.isEmpty());
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QList<double>& r = it.value();
            const double left = c.turned ? r[2] : r[1];
            const double top = c.turned ? sheetHeight - r[3] : r[2];
            bool found = false;
            for (const QList<double>& w : got.values(it.key())) {
                if (w[0] == r[0] && std::abs(w[1] - left) < 0.75 && std::abs(w[2] - top) < 0.75)
                    found = true;
            }
            EXPECT_TRUE(found) << "page " << r[0] << " at " << left << ", " << top;
        }
        AppPrinter::setBackend(nullptr);
    }
}

// Makes queue the current printer as an envelope job leaves it (on the envelopes' form), prints
// table on it and waits for the queue's file: the size of its page in points, empty on failure.
QSizeF printTable(const QString& queue, const QString& output, const TableSnapshot& table)
{
    AppPrinter::setBackend(std::make_shared<QtPrinterBackend>());
    if (!AppPrinter::instance().setCurrentPrinter(queue)) {
        ADD_FAILURE() << "no queue " << qPrintable(queue);
        return {};
    }
    AppPrinter::instance().setPageLayout(QPageLayout(CustomFormPageSize(), QPageLayout::Portrait, QMarginsF()));
    QFile::remove(output);
    if (!modListPrint::PrintListView(table, QStringLiteral("地址打印"))) {
        ADD_FAILURE() << "not printed";
        return {};
    }
    if (!waitForQueue(output)) {
        ADD_FAILURE() << "the queue wrote nothing";
        return {};
    }
    const QString info = runProgram(QStringLiteral("pdfinfo"), {output});
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(info);
    if (!m.hasMatch()) {
        ADD_FAILURE() << qPrintable(info);
        return {};
    }
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// A printer that cannot print the outer 5 mm of its paper: the table, its title and its
// footer included, lies inside what it prints, on A4 even after an envelope set its form.
TEST(CupsQueue, TablesStayInsideThePrintableArea)
{
    const QString queue = qEnvironmentVariable("ENVPRINT_CUPS_MARGIN_QUEUE");
    const QString output = qEnvironmentVariable("ENVPRINT_CUPS_MARGIN_OUTPUT");
    if (queue.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "no CUPS queue (tests/printing/cups/run.sh sets one up)";
    TempProgramFolder folder;
    TableSnapshot table;
    table.columns = {{QStringLiteral("单位"), 3000, TableSnapshot::Left, 1},
                     {QStringLiteral("姓名"), 1200, TableSnapshot::Left, 2},
                     {QStringLiteral("地址"), 4000, TableSnapshot::Left, 3}};
    for (int r = 0; r < 40; ++r)
        table.rows.append({QStringLiteral("北京华远科技发展有限公司%1").arg(r), QImage(),
                           {QStringLiteral("王建国"), QStringLiteral("北京市海淀区中关村大街27号")}});
    const QSizeF page = printTable(queue, output, table);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(folder.dialogs().messageCount(), 0) << qPrintable(folder.dialogs().messages().join('\n'));
    const QMarginsF margins = AppPrinter::instance().backend().printableMargins(
        queue, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    EXPECT_NEAR(margins.left(), 5, 0.1);
    EXPECT_NEAR(margins.top(), 5, 0.1);

    const double w = page.width(), h = page.height();
    // A4, whichever way the sheet lies.
    EXPECT_NEAR(std::min(w, h), 595, 2);
    EXPECT_NEAR(std::max(w, h), 842, 2);
    const double inset = 5 * 72 / 25.4 - 0.75;
    const auto got = words(output);
    ASSERT_TRUE(got.contains(QStringLiteral("地址打印")));
    ASSERT_TRUE(got.contains(QStringLiteral("第")));
    QStringList outside;
    for (auto it = got.cbegin(); it != got.cend(); ++it) {
        const QList<double>& r = it.value();
        if (r[1] < inset || r[2] < inset || r[3] > w - inset || r[4] > h - inset)
            outside << QStringLiteral("%1 on page %2 at %3, %4").arg(it.key()).arg(r[0]).arg(r[1]).arg(r[2]);
    }
    EXPECT_TRUE(outside.isEmpty()) << qPrintable(outside.join('\n'));
    AppPrinter::setBackend(nullptr);
}

// A queue loaded with Letter prints tables on Letter, not on A4.
TEST(CupsQueue, TablesPrintOnTheQueuesDefaultSheet)
{
    const QString queue = qEnvironmentVariable("ENVPRINT_CUPS_LETTER_QUEUE");
    const QString output = qEnvironmentVariable("ENVPRINT_CUPS_LETTER_OUTPUT");
    if (queue.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "no CUPS queue (tests/printing/cups/run.sh sets one up)";
    TempProgramFolder folder;
    TableSnapshot table;
    table.columns = {{QStringLiteral("姓名"), 1200, TableSnapshot::Left, 1}};
    table.rows.append({QStringLiteral("王建国"), QImage(), {}});
    const QSizeF page = printTable(queue, output, table);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(folder.dialogs().messageCount(), 0) << qPrintable(folder.dialogs().messages().join('\n'));
    EXPECT_NEAR(std::min(page.width(), page.height()), 612, 2);
    EXPECT_NEAR(std::max(page.width(), page.height()), 792, 2);
    AppPrinter::setBackend(nullptr);
}

} // namespace
