#include <gtest/gtest.h>

#include "TempProgramFolder.h"

#include "printing/AppPrinter.h"
#include "printing/ModPreviewPrint.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PdfPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("ini/C4.ini")));
        ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("option.ini")));
        AppPrinter::setBackend(std::make_shared<QtPrinterBackend>());
        ASSERT_TRUE(AppPrinter::instance().setCurrentPrinter(AppPrinter::PdfPrinterName()));
        ModMain& m = ModMain::get();
        m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        SenderStore(m.DbConn).save({"深圳市南山区科技园南区高新三道9号", "深圳市远航信息技术有限公司", "赵立新", "518057", "0755-1", ""});
        m.CurrentKind = 1;
        m.PaperOrientation = 2;
        m.FillPrintJob({{"北京市朝阳区电子科技有限公司", "欧阳建国", "总经理", "010-1", "100020", "北京市朝阳区建国门外大街1号", "北京"},
                        {"上海浦江贸易有限公司", "李秀英", "女士", "021-2", "200135", "上海市浦东新区世纪大道88号", "上海"}});
    }
    void TearDown() override { AppPrinter::setBackend(nullptr); }

    TempProgramFolder folder;
};

TEST_F(PdfPrinter, C4LandscapeJobGivesTwoEnvelopePages)
{
    const QString pdf = folder.file(QStringLiteral("out.pdf"));
    folder.dialogs().fileAnswers << pdf;
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << qPrintable(info);
    // 324.1 x 229.1 mm; the PDF page box is in whole points (919 x 649).
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << qPrintable(info);
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 324.1, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 229.1, 0.5);

    // Text as extracted; compatibility forms of some ideographs are folded back.
    QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* s : {"欧阳建国", "李秀英", "100020", "200135", "北京市朝阳区电子科技有限公司", "上海浦江贸易有限公司", "518057"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    // Page 1 as a picture: the first recipient digit sits in the first postal-code box
    // (12..20 mm across, 10..20 mm down on the envelope) and nothing is drawn left of it.
    const QString png = folder.file(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = 100 / 25.4;
    auto dark = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = int(y0 * pxPerMm); y < int(y1 * pxPerMm); ++y)
            for (int x = int(x0 * pxPerMm); x < int(x1 * pxPerMm); ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(dark(12, 10, 20, 20), 10);
    EXPECT_EQ(dark(0, 0, 11, 229), 0);
    // The sender's code ends near the right edge of 300 mm; nothing beyond 302 mm.
    EXPECT_GT(dark(290, 200, 300, 229), 10);
    EXPECT_EQ(dark(302, 40, 324, 229), 0);
}

TEST_F(PdfPrinter, CancelledFileNamePrintsNothing)
{
    ASSERT_FALSE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    ASSERT_EQ(folder.dialogs().shown.size(), 1);
    EXPECT_EQ(folder.dialogs().shown[0].kind, QStringLiteral("save"));
}

TEST_F(PdfPrinter, AFileThatCannotBeWrittenIsNotPrinted)
{
    const QString pdf = folder.file(QStringLiteral("no such folder/out.pdf"));
    folder.dialogs().fileAnswers << pdf;
    EXPECT_FALSE(ModPreviewPrint::PrintEnvelopes());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.contains(QStringLiteral("out.pdf")))
        << qPrintable(folder.dialogs().lastMessage()->text);
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
