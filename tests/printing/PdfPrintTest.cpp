/*
 * Tests printing through the real QtPrinterBackend to PDF files, checking the output with pdfinfo,
 * pdftotext and pdftoppm, and skips when they are missing. The PdfPrinter fixture selects the PDF
 * printer, opens a new database with a saved sender, and fills an envelope job for two recipients.
 * The scripted dialogs then answer the save dialog, or cancel it when no answer is queued. The
 * tests cover the text layer, the proposed file name and the replace question, a full disk, page
 * size and positions, and paths that cannot be written. FullDisk supplies a folder whose writes
 * fail.
 */
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempProgramFolder.h"

#include "printing/AppPrinter.h"
#include "printing/ModPreviewPrint.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"

#include "printing/ModPrinted.h"
#include "printing/modListPrint.h"

#include <functional>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {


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
        // The real Qt backend replaces AppPrinter's backend for each test; TearDown sets it back
        // to null.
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

// Characters that share their glyph with a radical in common CJK fonts, everyday text, and
// Latin text whose shaped glyphs are in no character map (digits after Latin letters in CJK
// fonts, ligatures).
const char* const kCommonText[] = {
    "一人士大女山工广文木生自行高民",
    "女士先生人民路工业大道文化广场木材行高新区",
    "北京市朝阳区建国门外大街一号",
    "深圳市南山区科技园南区高新三道九号",
    "上海浦江贸易有限公司欧阳建国李秀英",
    "长江黄河见风走金门马鱼鸟鹿麦麻黄黍黑鼎鼓鼠鼻齐齿龙龟",
    "收件人李秀英女士邮政编码",
    "ABC-123",
    "0571-88886666",
    "310000",
    "中山路123号",
    "Office Tower 12F, Suite 1203…",
};

TEST_F(PdfPrinter, TextLayerHoldsTheCharactersPrinted)
{
    auto* backend = dynamic_cast<QtPrinterBackend*>(&AppPrinter::instance().backend());
    ASSERT_TRUE(backend);
    const QString pdf = folder.file(QStringLiteral("table.pdf"));
    // Sets the file this job writes to. It is cleared after the job so later jobs are not sent to
    // it.
    backend->setPdfFile(pdf);
    QString error;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    auto job = backend->begin(AppPrinter::PdfPrinterName(), layout, nullptr, &error);
    ASSERT_TRUE(job) << qPrintable(error);
    QStringList expected;
    const struct {
        const char* face;
        bool bold;
    } faces[] = {{"宋体", false}, {"宋体", true}, {"黑体", false}, {"楷体_GB2312", false}, {"Tahoma", false}, {"", false}};
    for (const auto& f : faces) {
        // Every face after the first starts a new page.
        if (!expected.isEmpty())
            ASSERT_TRUE(job->newPage());
        double y = 1000;
        for (const char* line : kCommonText) {
            job->setFont(QString::fromUtf8(f.face), 12, f.bold, false);
            job->drawText(1000, y, QString::fromUtf8(line));
            // Spaces are dropped from the expected lines because all whitespace is stripped from
            // the extracted ones.
            expected << QString::fromUtf8(line).remove(QLatin1Char(' '));
            y += 360;
        }
    }
    ASSERT_TRUE(job->end()) << qPrintable(job->errorText());
    backend->setPdfFile(QString());

    // -layout keeps each drawn line on its own text line, so the comparison runs line by line in
    // drawing order.
    QStringList lines = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l.remove(QRegularExpression(QStringLiteral("\\s")));
    // Lines that held only whitespace are now empty and are dropped.
    lines.removeAll(QString());
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // The mended file is still one that a reader takes whole.
    EXPECT_TRUE(runProgram(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Pages:")));
}

TEST_F(PdfPrinter, TypedNameGetsTheSuffixBeforeTheReplaceQuestion)
{
    const struct {
        const char* name;
        int answer;      // to "replace?"
        bool printed;
    } cases[] = {
        {"keep the file", MsgBox::No, false},
        {"replace it", MsgBox::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.dialogs().shown.clear();
        // An old file already has the .pdf name, while the name typed into the dialog has no
        // suffix.
        folder.write(QStringLiteral("信封.pdf"), "old");
        folder.dialogs().fileAnswers << folder.file(QStringLiteral("信封"));
        folder.dialogs().messageAnswers << c.answer;
        EXPECT_EQ(ModPreviewPrint::PrintEnvelopes(), c.printed);
        ASSERT_GE(folder.dialogs().shown.size(), 2);
        // shown[0] is the save dialog; shown[1] must be the Yes/No question naming the file with
        // .pdf added.
        const auto& asked = folder.dialogs().shown[1];
        EXPECT_EQ(asked.kind, QStringLiteral("message"));
        EXPECT_TRUE(asked.text.contains(QStringLiteral("信封.pdf"))) << qPrintable(asked.text);
        EXPECT_EQ(asked.buttons(), MsgBox::YesNo);
        if (c.printed) {
            EXPECT_TRUE(folder.read(QStringLiteral("信封.pdf")).startsWith("%PDF-"));
        } else {
            // Back to the file dialog, which is cancelled.
            ASSERT_EQ(folder.dialogs().shown.size(), 3);
            EXPECT_EQ(folder.dialogs().shown[2].kind, QStringLiteral("save"));
            EXPECT_EQ(folder.read(QStringLiteral("信封.pdf")), QByteArray("old"));
        }
        // In neither case is a file created under the name as typed.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("信封"))));
    }
}

// The PDF printer proposes a name after what the job holds.
TEST_F(PdfPrinter, ProposedNameFollowsTheJob)
{
    TableSnapshot table;
    table.columns = {{QStringLiteral("姓名"), 1000, TableSnapshot::Left, 1}};
    table.rows = {{QStringLiteral("李立"), QImage(), {}}};
    const struct {
        const char* what;
        std::function<bool()> print;
        QString proposed;
    } cases[] = {
        {"address book", [&] { return modListPrint::PrintListView(table, QStringLiteral("地址打印")); },
         QStringLiteral("地址打印.pdf")},
        {"history", [&] { return modListPrint::PrintListView(table, QStringLiteral("已打印记录")); },
         QStringLiteral("已打印记录.pdf")},
        {"envelopes after a table", [] { return ModPreviewPrint::PrintEnvelopes(); }, QStringLiteral("信封.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.dialogs().shown.clear();
        // No file answer is queued, so the save dialog is cancelled and the print returns false
        // without a message.
        EXPECT_FALSE(c.print()); // the file dialog is cancelled
        ASSERT_FALSE(folder.dialogs().shown.isEmpty());
        EXPECT_EQ(folder.dialogs().shown[0].kind, QStringLiteral("save"));
        // Only the proposed file name is compared, not its folder.
        EXPECT_EQ(QFileInfo(folder.dialogs().shown[0].initial).fileName(), c.proposed);
        EXPECT_EQ(folder.dialogs().messageCount(), 0);
    }
}

// A folder whose file system is full: a small tmpfs where mounting is allowed, else a file
// size limit for this process while the job runs.
class FullDisk {
public:
    // Tries to mount a 64 KiB tmpfs on dir, which needs the right to mount. A failure, non-zero
    // exit or ten-second timeout leaves m_mounted false, and fill then uses a file size limit
    // instead.
    explicit FullDisk(const QString& dir) : m_dir(dir)
    {
        QDir().mkpath(dir);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=64k"), QStringLiteral("tmpfs"), dir});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    // The limit is lifted first, and only a folder this object mounted is unmounted.
    ~FullDisk()
    {
        unlimit();
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir});
    }
    bool mounted() const { return m_mounted; }
    // Fills the disk, leaving a few KiB (or sets the limit).
    bool fill()
    {
        if (m_mounted) {
            QFile filler(m_dir + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly))
                return false;
            const QByteArray block(1024, 'x');
            // Writes 1 KiB blocks until a write or flush comes up short, which means the tmpfs is
            // full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            // Shrinks the filler by 4096 bytes, or to zero if it is smaller, so a job can start
            // writing before space runs out.
            QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler).size() - 4096));
            return true;
        }
#ifdef Q_OS_LINUX
        // With SIGXFSZ ignored, writing past the limit fails the write instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        // The old limits are saved for unlimit. Only the soft limit is lowered to 4096 bytes and
        // the hard one is kept, so it can be raised again.
        getrlimit(RLIMIT_FSIZE, &m_old);
        lim.rlim_cur = 4096;
        lim.rlim_max = m_old.rlim_max;
        m_limited = setrlimit(RLIMIT_FSIZE, &lim) == 0;
        return m_limited;
#else
        return false;
#endif
    }
    // Restores the saved limit; when no limit is set, or on a second call, it does nothing.
    void unlimit()
    {
#ifdef Q_OS_LINUX
        if (m_limited)
            setrlimit(RLIMIT_FSIZE, &m_old);
        m_limited = false;
#endif
    }

private:
    QString m_dir;
    bool m_mounted = false;
    bool m_limited = false;
#ifdef Q_OS_LINUX
    rlimit m_old{};
#endif
};

TEST_F(PdfPrinter, AFullDiskIsAFailedJobWithNoHistory)
{
    const struct {
        const char* name;
        QByteArray before; // "" no file before
    } cases[] = {
        {"new file", QByteArray()},
        {"file replaced", QByteArray("%PDF-1.4 the old envelopes")},
    };
    ModPrinted::setClock([] { return QDate(2024, 3, 5); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own full folder, released when disk goes out of scope at the case's
        // end.
        FullDisk disk(folder.file(QStringLiteral("full")));
        const QString pdf = folder.file(QStringLiteral("full/out.pdf"));
        // The old file is written before the disk is filled and must survive unchanged.
        if (!c.before.isEmpty())
            folder.write(QStringLiteral("full/out.pdf"), c.before);
        ASSERT_TRUE(disk.fill());
        folder.dialogs().shown.clear();
        folder.dialogs().fileAnswers << pdf;
        const bool printed = ModPreviewPrint::PrintEnvelopes();
        // Without a tmpfs the limit covers this whole process, so it is lifted before the database
        // may be written.
        disk.unlimit();
        // Saving only after a reported success, as after a real print, lets the count check below
        // also catch a job wrongly reported as printed.
        if (printed)
            ModPrinted::SavePrinted();
        EXPECT_FALSE(printed);
        ASSERT_EQ(folder.dialogs().messageCount(), 1);
        EXPECT_TRUE(folder.dialogs().lastMessage()->text.contains(QStringLiteral("没有写完整")))
            << qPrintable(folder.dialogs().lastMessage()->text);
        EXPECT_EQ(ModMain::get().DbConn->scalar(QStringLiteral("select count(*) from prnted")).toInt(), 0);
        if (c.before.isEmpty())
            EXPECT_FALSE(QFile::exists(pdf));
        else
            EXPECT_EQ(folder.read(QStringLiteral("full/out.pdf")), c.before);
        const QStringList left = QDir(folder.file(QStringLiteral("full"))).entryList(QDir::Files | QDir::Hidden);
        // No temporary file named with .envprint- may be left in the folder.
        EXPECT_FALSE(left.join(' ').contains(QStringLiteral(".envprint-"))) << qPrintable(left.join(' '));
    }
    ModPrinted::setClock(nullptr);
}

TEST_F(PdfPrinter, C4LandscapeJobGivesTwoEnvelopePages)
{
    const QString pdf = folder.file(QStringLiteral("out.pdf"));
    folder.dialogs().fileAnswers << pdf;
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
    // Two recipients give two pages.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << qPrintable(info);
    // 324.1 x 229.1 mm; the PDF page box is in whole points (919 x 649).
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << qPrintable(info);
    // Worked: 919 × 25.4 / 72 ≈ 324.2 mm and 649 × 25.4 / 72 ≈ 229.0 mm, both within 0.5 mm.
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 324.1, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 229.1, 0.5);

    // Text as extracted; compatibility forms of some ideographs are folded back.
    QString text = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* s : {"欧阳建国", "李秀英", "100020", "200135", "北京市朝阳区电子科技有限公司", "上海浦江贸易有限公司", "518057"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    // Page 1 as a picture: the first recipient digit sits in the first postal-code box
    // (12..20 mm across, 10..20 mm down on the envelope) and nothing is drawn left of it.
    const QString png = folder.file(QStringLiteral("page"));
    // Renders only page 1 at 100 dpi; -singlefile names the output page.png without a page number.
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // At 100 dpi a millimetre is 100 / 25.4 ≈ 3.94 pixels.
    const double pxPerMm = 100 / 25.4;
    // Counts pixels darker than mid-grey in a rectangle given in millimetres, truncating its
    // corners to whole pixels.
    auto dark = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = int(y0 * pxPerMm); y < int(y1 * pxPerMm); ++y)
            for (int x = int(x0 * pxPerMm); x < int(x1 * pxPerMm); ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(dark(12, 10, 20, 20), 10);
    // The left 11 mm must be blank over the page's full height.
    EXPECT_EQ(dark(0, 0, 11, 229), 0);
    // The sender's code ends near the right edge of 300 mm; nothing beyond 302 mm.
    EXPECT_GT(dark(290, 200, 300, 229), 10);
    EXPECT_EQ(dark(302, 40, 324, 229), 0);
}

TEST_F(PdfPrinter, CancelledFileNamePrintsNothing)
{
    // With no file answer queued, the save dialog is cancelled; it is the only thing shown, and no
    // message follows.
    ASSERT_FALSE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    ASSERT_EQ(folder.dialogs().shown.size(), 1);
    EXPECT_EQ(folder.dialogs().shown[0].kind, QStringLiteral("save"));
}

TEST_F(PdfPrinter, AFileThatCannotBeWrittenIsNotPrinted)
{
    // The path's folder does not exist, so the file cannot be created; one prompt names the file
    // and no file appears.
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
