/*
 * Tests for FrmPrintDLG, the printer selection dialog. They cover FormatMillimetres, the values
 * the dialog opens with, what OK and Cancel store, the key filter on the offset boxes, Enter
 * navigation, text from non-key sources and the range check done on OK. The PrintDlg fixture lists
 * three printers, stores orientation 2 in option.ini, writes the C5 and DL layout files and sets
 * CurrentKind 2, so C5.ini is the file the dialog reads and writes and DL.ini must stay untouched.
 * The values stored are read back through ModMain::get().Ini.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "UserInput.h"
#include "TempProgramFolder.h"

#include "printing/AppPrinter.h"
#include "printing/FrmPrintDLG.h"

#include "controls/FlatButton.h"
#include "shell/ModMain.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

TEST(FrmPrintDLGFormat, TwoDecimals)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"5", "5.00"},       {".5", "0.50"},     {"-3.456", "-3.46"}, {"-1.5", "-1.50"}, {"2.345", "2.35"},
        {"2.344", "2.34"},   {"9.995", "10.00"}, {"-9.995", "-10.00"}, {"0012.1", "12.10"}, {"5.", "5.00"},
        {"1234567.891", "1234567.89"},           {"-0.001", "0.00"},  {"", ""},          {"-", "-"},
        {".", "."},          {"--3", "--3"},     {"1-2", "1-2"},      {"abc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrmPrintDLG::FormatMillimetres(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

class PrintDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PdfPrinterName is the third entry, which is why the printer list counts 3.
        printer.backend->names = {QStringLiteral("Office"), QStringLiteral("Lobby"), AppPrinter::PdfPrinterName()};
        folder.write(QStringLiteral("option.ini"), "[Autosave]\r\nPrintOrientation=2\r\n");
        folder.write(QStringLiteral("ini/C5.ini"), "[Font]\r\n0-0=x\r\n[PaperSetting]\r\nLeft=1.50\r\nTop=-2.00\r\n");
        folder.write(QStringLiteral("ini/DL.ini"), "[PaperSetting]\r\nLeft=4.00\r\nTop=5.00\r\n");
        // Kind 2 is set after the files are written and before any dialog is built, because the
        // dialog reads the kind's file when it is constructed.
        ModMain::get().CurrentKind = 2;
    }

    TempProgramFolder folder;
    FakePrinterScope printer;
};

TEST_F(PrintDlg, OpensWithTheStoredValues)
{
    AppPrinter::instance().setCurrentPrinter(QStringLiteral("Lobby"));
    FrmPrintDLG dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("打印机选择"));
    EXPECT_EQ(dlg.cboPrinter->count(), 3);
    EXPECT_EQ(dlg.cboPrinter->currentText(), QStringLiteral("Lobby"));
    // Orientation 2 from option.ini checks the landscape option and shows Image2. The offsets are
    // shown as they are stored in C5.ini.
    EXPECT_EQ(ModMain::get().PaperOrientation, 2);
    EXPECT_TRUE(dlg.OptLandscape->isChecked());
    EXPECT_FALSE(dlg.OptPortrait->isChecked());
    EXPECT_TRUE(dlg.Image2->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.Image1->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral("1.50"));
    EXPECT_EQ(dlg.TxtTop->text(), QStringLiteral("-2.00"));

    // Choosing portrait swaps the pictures right away, without waiting for OK.
    QTest::mouseClick(dlg.OptPortrait, Qt::LeftButton);
    EXPECT_TRUE(dlg.Image1->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.Image2->isVisibleTo(&dlg));
}

TEST_F(PrintDlg, OkStoresForTheCurrentKindOnly)
{
    // A byte copy of DL.ini, to prove that OK writes only the current kind's file.
    const QByteArray dl = folder.read(QStringLiteral("ini/DL.ini"));
    FrmPrintDLG dlg;
    dlg.show();
    choose(dlg.cboPrinter, dlg.cboPrinter->findText(QStringLiteral("Office")));
    typeInto(dlg.TxtLeft, QStringLiteral("-1.50"));
    typeInto(dlg.TxtTop, QStringLiteral("3.25"));
    click(dlg.ctBtnOK);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const clsINI& ini = ModMain::get().Ini;
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Left", folder.file("ini/C5.ini")), QStringLiteral("-1.50"));
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Top", folder.file("ini/C5.ini")), QStringLiteral("3.25"));
    // Writing PaperSetting keeps the other sections of C5.ini.
    EXPECT_EQ(ini.ReadIni("Font", "0-0", folder.file("ini/C5.ini")), QStringLiteral("x"));
    EXPECT_EQ(folder.read(QStringLiteral("ini/DL.ini")), dl);
    // Orientation unchanged: "2" written again.
    EXPECT_EQ(ini.ReadIni("Autosave", "PrintOrientation", folder.file("option.ini")), QStringLiteral("2"));
    EXPECT_EQ(ModMain::get().PaperOrientation, 2);
    EXPECT_EQ(AppPrinter::instance().deviceName(), QStringLiteral("Office"));
}

TEST_F(PrintDlg, OkWithPortrait)
{
    FrmPrintDLG dlg;
    dlg.show();
    click(dlg.OptPortrait);
    click(dlg.ctBtnOK);
    EXPECT_EQ(ModMain::get().PaperOrientation, 1);
    EXPECT_EQ(ModMain::get().Ini.ReadIni("Autosave", "PrintOrientation", folder.file("option.ini")), QStringLiteral("1"));
}

TEST_F(PrintDlg, CancelStoresNothing)
{
    AppPrinter::instance().setCurrentPrinter(QStringLiteral("Office"));
    // Byte copies taken before any input, so Cancel can be checked to write nothing at all, not
    // even unchanged values.
    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    const QByteArray c5 = folder.read(QStringLiteral("ini/C5.ini"));
    FrmPrintDLG dlg;
    dlg.show();
    choose(dlg.cboPrinter, dlg.cboPrinter->findText(QStringLiteral("Lobby")));
    click(dlg.OptPortrait);
    typeInto(dlg.TxtLeft, QStringLiteral("9"));
    typeInto(dlg.TxtTop, QStringLiteral("9"));
    click(dlg.ctBtnCancel);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
    EXPECT_EQ(folder.read(QStringLiteral("ini/C5.ini")), c5);
    EXPECT_EQ(AppPrinter::instance().deviceName(), QStringLiteral("Office"));
    EXPECT_EQ(ModMain::get().PaperOrientation, 2);
}

// Without printers the stored calibration is shown and kept, not overwritten with 0.
TEST_F(PrintDlg, NoPrintersKeepsTheStoredOffsets)
{
    // With the printer list empty the boxes still show the stored offsets, and OK writes them back
    // unchanged.
    printer.backend->names.clear();
    FrmPrintDLG dlg;
    EXPECT_EQ(dlg.cboPrinter->count(), 0);
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral("1.50"));
    EXPECT_TRUE(dlg.OptLandscape->isChecked());
    dlg.show();
    click(dlg.ctBtnOK);
    const clsINI& ini = ModMain::get().Ini;
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Left", folder.file("ini/C5.ini")), QStringLiteral("1.50"));
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Top", folder.file("ini/C5.ini")), QStringLiteral("-2.00"));
    EXPECT_EQ(ini.ReadIni("Autosave", "PrintOrientation", folder.file("option.ini")), QStringLiteral("2"));
}

TEST_F(PrintDlg, UnknownPrinterNameLeavesTheCurrentPrinter)
{
    AppPrinter::instance().setCurrentPrinter(QStringLiteral("Lobby"));
    FrmPrintDLG dlg;
    dlg.show();
    // The list offers known printers only: a name no longer known is forced into it.
    dlg.cboPrinter->setEditable(true);
    dlg.cboPrinter->setEditText(QStringLiteral("Gone"));
    click(dlg.ctBtnOK);
    EXPECT_EQ(AppPrinter::instance().deviceName(), QStringLiteral("Lobby"));
    EXPECT_EQ(ModMain::get().Ini.ReadIni("PaperSetting", "Left", folder.file("ini/C5.ini")), QStringLiteral("1.50"));
}

TEST_F(PrintDlg, MissingOffsetsGiveEmptyBoxes)
{
    // Without a PaperSetting section both boxes open empty.
    folder.write(QStringLiteral("ini/C5.ini"), "[Font]\r\n0-0=x\r\n");
    FrmPrintDLG dlg;
    EXPECT_EQ(dlg.TxtLeft->text(), QString());
    EXPECT_EQ(dlg.TxtTop->text(), QString());
}

TEST_F(PrintDlg, TypedKeys)
{
    FrmPrintDLG dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const struct {
        const char* name;
        const char* start;
        const char* typed;
        const char* result;
    } cases[] = {
        {"digits and one point", "", "12.5", "12.5"},
        {"a second point is dropped", "", "1.2.3", "1.23"},
        {"a point when one is there", "3.1", ".", "3.1"},
        {"minus anywhere, more than once", "", "--3", "--3"},
        {"minus after digits", "4", "-", "4-"},
        {"letters and blanks are dropped", "", "a1 b,2+", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(dlg.TxtLeft, QString::fromUtf8(c.start));
        pressKey(dlg.TxtLeft, Qt::Key_End);
        QTest::keyClicks(dlg.TxtLeft, QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.TxtLeft->text(), QString::fromUtf8(c.result));
    }
    // Typed over a selection that holds the point, a point replaces it.
    typeInto(dlg.TxtLeft, QStringLiteral("3.1"));
    // A point typed over a selection that holds the point is accepted, because the selection is
    // replaced.
    typeInto(dlg.TxtLeft, QStringLiteral(".5"));
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral(".5"));
    // Backspace works.
    typeInto(dlg.TxtLeft, QStringLiteral("12"));
    pressKey(dlg.TxtLeft, Qt::Key_Backspace);
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral("1"));
}

TEST_F(PrintDlg, EnterFillsAnEmptyBoxThenMovesOn)
{
    FrmPrintDLG dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    typeInto(dlg.TxtLeft, QString());
    // Enter on an empty box fills in "0.00" and keeps the focus. Enter on a filled box formats it
    // and moves on, from left to top and then to OK.
    QTest::keyClick(dlg.TxtLeft, Qt::Key_Return);
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(dlg.TxtLeft->hasFocus());

    typeInto(dlg.TxtLeft, QStringLiteral("-1.5"));
    QTest::keyClick(dlg.TxtLeft, Qt::Key_Return);
    EXPECT_TRUE(dlg.TxtTop->hasFocus());
    EXPECT_EQ(dlg.TxtLeft->text(), QStringLiteral("-1.50")); // formatted on leaving

    typeInto(dlg.TxtTop, QStringLiteral(".5"));
    QTest::keyClick(dlg.TxtTop, Qt::Key_Return);
    EXPECT_TRUE(dlg.ctBtnOK->hasFocus());
    EXPECT_EQ(dlg.TxtTop->text(), QStringLiteral("0.50"));

    // Enter on OK stores what the boxes show.
    QTest::keyClick(dlg.ctBtnOK, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const clsINI& ini = ModMain::get().Ini;
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Left", folder.file("ini/C5.ini")), QStringLiteral("-1.50"));
    EXPECT_EQ(ini.ReadIni("PaperSetting", "Top", folder.file("ini/C5.ini")), QStringLiteral("0.50"));
}

} // namespace

namespace {

// Text that does not come as a key press (an input method, a drop, a middle-click paste of the
// selection) passes the same rule as typed keys.
TEST_F(PrintDlg, TextFromOtherSourcesKeepsTheKeyRule)
{
    FrmPrintDLG dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    QLineEdit* box = dlg.TxtLeft;
    box->setFocus();

    // Input method commits: only the characters a key press would let through, "." once.
    const struct {
        const char* start;
        const char* commit;
        const char* result;
    } commits[] = {
        {"", "左边距", ""}, {"", "1.5", "1.5"}, {"2", "a-3.x", "2-3."}, {"1.5", ".7", "1.57"}, {"", "１２", ""},
    };
    for (const auto& c : commits) {
        SCOPED_TRACE(c.commit);
        typeInto(box, QString::fromUtf8(c.start));
        pressKey(box, Qt::Key_End);
        QInputMethodEvent ime;
        ime.setCommitString(QString::fromUtf8(c.commit));
        QCoreApplication::sendEvent(box, &ime);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.result));
    }

    // A drop of text is refused.
    typeInto(box, QStringLiteral("1.00"));
    QMimeData mime;
    mime.setText(QStringLiteral("abc"));
    const QPointF at(box->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), QStringLiteral("1.00"));

    // A middle-click paste of the selection clipboard is refused.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"), QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton, Qt::NoModifier, box->rect().center());
        EXPECT_EQ(box->text(), QStringLiteral("1.00"));
    }
}

} // namespace

namespace {

// Pasted offsets keep to the typed-key rule and must be a number; what is refused leaves the
// layout file as it was.
TEST_F(PrintDlg, BadPastedOffsetsAreRefused)
{
    // Snapshot of C5.ini. After all the refused pastes, OK must leave it byte for byte as it was.
    const QByteArray layout = folder.read(QStringLiteral("ini/C5.ini"));
    FrmPrintDLG dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QString nines(20, QLatin1Char('9'));
    for (QLineEdit* box : {dlg.TxtLeft, dlg.TxtTop}) {
        const QString before = box->text();
        // Each paste replaces the whole selected text and is refused. "--3" and "-" pass the key
        // rule but are not numbers; "1e9" and full-width digits fail the rule; twenty nines are
        // refused too.
        for (const QString& p : {QStringLiteral("abc"), QStringLiteral("1e9"), QStringLiteral("--3"),
                                 QStringLiteral("12.5.6"), QStringLiteral("-"), QStringLiteral("１２"), nines}) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + p.toStdString());
            QGuiApplication::clipboard()->setText(p);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->text(), before);
        }
    }
    QTest::mouseClick(dlg.ctBtnOK, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(folder.read(QStringLiteral("ini/C5.ini")), layout);
}

} // namespace

namespace {

// OK takes an offset that is empty or a number within one paper length; anything else is said,
// naming its box, the box is chosen again and nothing is stored.
TEST_F(PrintDlg, OkRefusesAnOffsetOffThePaper)
{
    const struct {
        bool top;
        const char* typed;
        bool taken;
        const char* stored;
    } cases[] = {
        {false, "1-2", false, ""},      {true, "99999", false, ""}, {false, "-", false, ""},
        {true, "324.2", false, ""},     {false, "--3", false, ""},  {true, "-324.1", true, "-324.10"},
        {false, "12.5", true, "12.50"}, {true, "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.top ? "上边距 " : "左边距 ") + c.typed);
        folder.write(QStringLiteral("ini/C5.ini"), "[PaperSetting]\r\nLeft=1.50\r\nTop=-2.00\r\n");
        const QByteArray before = folder.read(QStringLiteral("ini/C5.ini"));
        // The message count taken before OK shows that exactly one message comes from a refusal
        // and none from an accepted value.
        const int messages = folder.dialogs().messageCount();
        FrmPrintDLG dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QLineEdit* box = c.top ? dlg.TxtTop : dlg.TxtLeft;
        typeInto(box, QString::fromUtf8(c.typed));
        click(dlg.ctBtnOK);
        if (c.taken) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(folder.dialogs().messageCount(), messages);
            EXPECT_EQ(ModMain::get().Ini.ReadIni("PaperSetting", c.top ? "Top" : "Left", folder.file("ini/C5.ini")),
                      QString::fromUtf8(c.stored));
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(folder.read(QStringLiteral("ini/C5.ini")), before);
        ASSERT_EQ(folder.dialogs().messageCount(), messages + 1);
        // The message names the box (left or top margin of the fine-tuning group) and quotes the
        // text typed.
        const QString text = folder.dialogs().lastMessage()->text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.top ? "“页边距微调”的上边距“" : "“页边距微调”的左边距“")))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.typed))) << qPrintable(text);
        EXPECT_TRUE(box->hasFocus());
        // After a refusal the box gets the focus again, with all of its text selected for
        // retyping.
        EXPECT_EQ(box->selectedText(), box->text());
    }
}

} // namespace
