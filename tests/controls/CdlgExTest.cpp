/*
 * Tests CdlgEx against scripted dialogs. TempProgramFolder supplies a ScriptedDialogs that answers
 * from queued file, colour, font and printer answers and logs each dialog it is asked to show.
 * Each test queues an answer, calls a Show method or setAction, and checks both the properties
 * that come back and the logged request. With no answer queued, the Show methods are expected to
 * report a cancel. One test installs its own ScribblingDialogs through Dialogs::setInstance and
 * clears it at the end.
 */
#include <gtest/gtest.h>

#include "platform/OleColor.h"
#include "ErrorOf.h"
#include "TempProgramFolder.h"
#include "controls/CdlgEx.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QPrinter>

namespace {

// Pipe-separated pairs of description and pattern.
const QString kLayoutFilter = QStringLiteral("配置文件(*.snf)|*.snf|所有文件|*.*");

} // namespace

TEST(CdlgEx, FilterTextBecomesQtFilters)
{
    struct Case { const char* in; const char* out; };
    // Each description gets its patterns in parentheses after a space, semicolons between patterns
    // become spaces, *.* becomes *, and pairs are joined with ;;. A description that already holds
    // its pattern, as in the first row, does not get it twice.
    const Case cases[] = {
        {"配置文件(*.snf)|*.snf|所有文件|*.*", "配置文件 (*.snf);;所有文件 (*)"},
        {"图片|*.bmp;*.jpg", "图片 (*.bmp *.jpg)"},
        {"文本文件 (*.txt)|*.txt", "文本文件 (*.txt)"},
        {"Any|*.*;*", "Any (* *)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dialogs::qtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CdlgEx, OpenAndSaveReportAChoiceAndKeepTheLastOnCancel)
{
    TempProgramFolder folder;
    ScriptedDialogs& d = folder.dialogs();
    CdlgEx dlg;
    dlg.setCancelError(true); // never raises for files
    dlg.setDialogTitle(QStringLiteral("导入配置文件..."));
    dlg.setFilter(kLayoutFilter);
    const QString chosen = QDir(folder.path()).filePath(QStringLiteral("a.snf"));

    d.fileAnswers << chosen;
    EXPECT_TRUE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName(), chosen);
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral("a.snf"));

    // Cancel: false, names kept, the last name preselected.
    EXPECT_EQ(errorOf([&] { EXPECT_FALSE(dlg.ShowOpen()); }), 0);
    // errorOf returning 0 above shows that the cancelled file dialog raised nothing despite
    // CancelError being on.
    EXPECT_EQ(dlg.FileName(), chosen);
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral("a.snf"));
    ASSERT_EQ(d.shown.size(), 2);
    EXPECT_EQ(d.shown[1].kind, QStringLiteral("open"));
    EXPECT_EQ(d.shown[1].file.fileName, chosen);
    EXPECT_EQ(d.shown[1].title, QStringLiteral("导入配置文件..."));
    EXPECT_EQ(d.shown[1].filter, kLayoutFilter);

    dlg.setDialogTitle(QStringLiteral("导出配置文件..."));
    EXPECT_FALSE(dlg.ShowSave());
    EXPECT_EQ(dlg.FileName(), chosen);
    d.fileAnswers << QDir(folder.path()).filePath(QStringLiteral("b.snf"));
    // setAction(2) is expected to open a save dialog, as the logged kind shows, and take the
    // queued b.snf.
    dlg.setAction(2);
    EXPECT_EQ(d.shown.last().kind, QStringLiteral("save"));
    EXPECT_EQ(d.shown.last().title, QStringLiteral("导出配置文件..."));
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral("b.snf"));
}

TEST(CdlgEx, FileDialogOptionsFollowTheProperties)
{
    TempProgramFolder folder;
    ScriptedDialogs& d = folder.dialogs();
    struct Case { long flags; bool mustExist; bool confirm; };
    // The extra 0x4 bit is expected to change neither option.
    const Case cases[] = {
        {0, false, false},
        {CdlgEx::kFileMustExist, true, false},
        {CdlgEx::kOverwritePrompt, false, true},
        {CdlgEx::kFileMustExist | CdlgEx::kOverwritePrompt | 0x4, true, true},
    };
    for (const Case& c : cases) {
        CdlgEx dlg;
        dlg.setFlags(c.flags);
        dlg.setDefaultExt(QStringLiteral("snf"));
        dlg.setFilterIndex(2);
        dlg.ShowSave();
        const FileRequest& r = d.shown.last().file;
        EXPECT_EQ(r.mustExist, c.mustExist) << c.flags;
        EXPECT_EQ(r.confirmOverwrite, c.confirm) << c.flags;
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("snf"));
        EXPECT_EQ(r.filterIndex, 2);
    }
}

TEST(CdlgEx, InitDirFallsBackToAFolderThatExists)
{
    TempProgramFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("layouts"));
    struct Case { QString initDir; QString expected; };
    const Case cases[] = {
        {QString(), QDir(folder.path()).absolutePath()},
        {QDir(folder.path()).filePath(QStringLiteral("layouts")), QDir(folder.path()).filePath(QStringLiteral("layouts"))},
        {QStringLiteral("c:"), QDir::homePath()},
        {QStringLiteral("C:\\"), QDir::homePath()},
        {QDir(folder.path()).filePath(QStringLiteral("missing")), QDir::homePath()},
    };
    for (const Case& c : cases) {
        CdlgEx dlg;
        dlg.setInitDir(c.initDir);
        dlg.ShowOpen();
        // Both sides go through absolutePath so that differently written paths to one folder
        // compare equal.
        EXPECT_EQ(QDir(folder.dialogs().shown.last().initial).absolutePath(), QDir(c.expected).absolutePath())
            << c.initDir.toStdString();
    }
}

// A colour dialog that leaves its own custom colours behind, as a user who picks some does.
class ScribblingDialogs : public ScriptedDialogs {
public:
    std::optional<quint32> pickColour(QWidget* parent, quint32 initial, std::array<quint32, 16>& custom,
                                      bool fullOpen) override
    {
        const auto answer = ScriptedDialogs::pickColour(parent, initial, custom, fullOpen);
        // Overwrites the custom colours after answering, so each next round shows whether CdlgEx
        // hands the dialog fresh ones.
        custom.fill(0x123456u);
        return answer;
    }
};

TEST(CdlgEx, ColourDialogTakesOnlyItsFlagsAndStartsWithWhiteCustomColours)
{
    auto d = std::make_shared<ScribblingDialogs>();
    Dialogs::setInstance(d);
    const struct {
        long flags;
        bool fullOpen;
    } cases[] = {
        {0, false}, {0x2, true}, {0x12, true}, {0x6, false}, {0x10, false}, {0x20002, true},
    };
    // Each dialog must start from white in every custom slot, despite the 0x123456 the round
    // before left.
    std::array<quint32, 16> white{};
    white.fill(0xFFFFFFu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CdlgEx dlg;
        dlg.setFlags(c.flags);
        d->colourAnswers << 0x00FF00u;
        EXPECT_TRUE(dlg.ShowColor());
        EXPECT_EQ(dlg.RGBResult(), 0x00FF00);
        ASSERT_FALSE(d->colourDialogs.isEmpty());
        EXPECT_EQ(d->colourDialogs.last().fullOpen, c.fullOpen);
        // What the previous call's user left is not kept.
        EXPECT_EQ(d->colourDialogs.last().custom, white);
    }
    // Removes the installed instance so later tests do not reach this ScribblingDialogs.
    Dialogs::setInstance(nullptr);
}

TEST(CdlgEx, ColourRoundTripsAsBgrAndCancelErrorRaises)
{
    TempProgramFolder folder;
    ScriptedDialogs& d = folder.dialogs();
    CdlgEx dlg;
    // RGBResult holds red in the low byte, so 0x0000FF reaches the dialog as QColor red. A blue
    // answer made with OleColor::fromQColor comes back as 0xFF0000.
    dlg.setRGBResult(0x0000FF); // red in the low byte
    d.colourAnswers << OleColor::fromQColor(QColor(0, 0, 255));
    EXPECT_TRUE(dlg.ShowColor());
    EXPECT_EQ(d.shown.last().startValue.value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(dlg.RGBResult(), 0xFF0000);

    // With no answer queued, ShowColor returns false and RGBResult is unchanged. With CancelError
    // on, the same cancel raises 5 and still keeps the colour.
    EXPECT_FALSE(dlg.ShowColor());
    EXPECT_EQ(dlg.RGBResult(), 0xFF0000);
    dlg.setCancelError(true);
    EXPECT_EQ(errorOf([&] { dlg.ShowColor(); }), 5);
    EXPECT_EQ(dlg.RGBResult(), 0xFF0000);
}

TEST(CdlgEx, FontComesBackInWholePoints)
{
    TempProgramFolder folder;
    ScriptedDialogs& d = folder.dialogs();
    CdlgEx dlg;
    dlg.setFontName(QStringLiteral("宋体"));
    dlg.setFontSize(9);
    dlg.setItalic(true);
    QFont picked(QStringLiteral("黑体"));
    picked.setPointSizeF(10.5);
    picked.setBold(true);
    picked.setUnderline(true);
    d.fontAnswers << picked;
    EXPECT_TRUE(dlg.ShowFont());
    const QFont start = d.shown.last().startValue.value<QFont>();
    EXPECT_EQ(start.pointSize(), 9);
    EXPECT_TRUE(start.italic());
    // The 10.5-point answer is expected back as the whole number 10, and Italic follows the
    // answer, not the starting font.
    EXPECT_EQ(dlg.FontSize(), 10);
    EXPECT_TRUE(dlg.Bold());
    EXPECT_FALSE(dlg.Italic());
    EXPECT_TRUE(dlg.Underline());
    EXPECT_FALSE(dlg.StrikeThru());
    EXPECT_EQ(dlg.FontName(), picked.family());

    dlg.setCancelError(true);
    // setAction(4) is expected to open the font dialog; with no answer it raises 5 and keeps the
    // previous size.
    EXPECT_EQ(errorOf([&] { dlg.setAction(4); }), 5);
    EXPECT_EQ(dlg.FontSize(), 10);
}

TEST(CdlgEx, PrinterDialogWorksOnTheHandedPrinter)
{
    TempProgramFolder folder;
    ScriptedDialogs& d = folder.dialogs();
    // PDF output keeps the test from depending on an installed printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    CdlgEx dlg;
    d.printerAnswers << true;
    EXPECT_TRUE(dlg.ShowPrinter(printer));
    EXPECT_EQ(d.shown.last().kind, QStringLiteral("printer"));
    // With no answer queued the call returns false, and once CancelError is on it raises error 5.
    EXPECT_FALSE(dlg.ShowPrinter(printer));
    dlg.setCancelError(true);
    EXPECT_EQ(errorOf([&] { dlg.ShowPrinter(printer); }), 5);
}
