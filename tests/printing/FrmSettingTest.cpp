/*
 * Drives the envelope layout settings dialog through its Qt widgets and checks three things: what
 * it shows, what it holds in its in-memory layout, and what it writes to option.ini and the
 * per-kind layout files. Each Setting test gets its own temporary program folder, seeded with the
 * option file, the EMS and C5 layouts and their default copies, and opens the dialog only after
 * setting the current kind. File pickers take their answers from the folder's queue, and the
 * folder records the dialogs and messages shown. Tests compare that record and file bytes from
 * before and after OK, Cancel, export, import and restore. One test prints to PDF and measures
 * where words land with pdftotext. The SettingByHand fixture drives the shown window with real
 * mouse clicks and keys.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "RunProgram.h"
#include "TempProgramFolder.h"
#include "UserInput.h"

#include "printing/AppPrinter.h"
#include "printing/FrmSetting.h"
#include "printing/LayoutLimits.h"
#include "printing/ModPreviewPrint.h"

#include "controls/FlatButton.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/ProfileFile.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMultiMap>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Kind numbers as ModMain::CurrentKind takes them; only these two are used by the Setting tests.
constexpr int Ems = 0, C5 = 2;

// Maps Ems to "EMS" and every other kind to "C5". For example, code(2) gives "C5", and so does any
// other value that is not 0.
QString code(int kind)
{
    return kind == Ems ? QStringLiteral("EMS") : QStringLiteral("C5");
}

class Setting : public ::testing::Test {
protected:
    // An ASSERT failing here stops the test before open(), so no dialog runs against a folder that
    // lacks one of these five files.
    void SetUp() override
    {
        for (const char* f : {"option.ini", "ini/EMS.ini", "ini/C5.ini", "dbbackup/EMS.ini", "dbbackup/C5.ini"})
            ASSERT_TRUE(folder.copyFromBuild(QString::fromLatin1(f))) << f;
    }
    // Relative path of the kind's layout file in the temporary folder, e.g. kind 0 gives
    // "ini/EMS.ini".
    QString layoutFile(int kind) const { return QStringLiteral("ini/%1.ini").arg(code(kind)); }
    // Reads one cell straight from a file's [Font] section, bypassing the dialog. A missing key
    // yields an empty string. The key comes from FieldLayout::key; later tests write "2-4" as row
    // 2's left margin.
    QString cellOf(const QString& file, int field, int prop) const
    {
        return ProfileFile::getString(QStringLiteral("Font"), FieldLayout::key(field, prop), QString(), folder.file(file));
    }
    // The kind is set before the dialog is built because the tests expect the new dialog's rows to
    // follow it. Assigning dlg destroys any dialog a previous open() made.
    void open(int kind)
    {
        ModMain::get().CurrentKind = kind;
        dlg = std::make_unique<FrmSetting>();
        dlg->show();
    }
    // Calls the free typeInto helper. SettingByHand's member of the same name does not change what
    // this wrapper calls, since it is looked up from Setting's scope.
    static void type(QLineEdit* box, const QString& keys) { typeInto(box, keys); }

    TempProgramFolder folder;
    std::unique_ptr<FrmSetting> dlg;
};

// Walks every row of both kinds and checks which edit boxes each row enables. It also checks that
// the margin and font boxes show that row's cells from the layout file.
TEST_F(Setting, RowsAndTheBoxesEachRowEnables)
{
    // Each box lists the rows that enable it, one list for EMS and one for the standard kinds. For
    // example, ChkRight is off on every EMS row and on only for rows 5 and 6 of C5, while
    // TxtPriceSpace is on only for EMS row 16.
    const struct {
        const char* name;
        QList<int> ems;      // rows of EMS that enable it
        QList<int> standard; // rows of the standard kinds
    } boxes[] = {
        {"TxtCodeSpace", {4, 8}, {4, 7}}, {"TxtNameSpace", {2}, {2}},          {"ChkRight", {}, {5, 6}},
        {"ChkZhehang", {0, 1}, {0, 1}},   {"TxtZhehangLenght", {0, 1}, {0, 1}}, {"TxtPriceSpace", {16}, {}},
    };
    // Row count, a text the heading label must contain, and the caption of the kind's last row.
    const struct {
        int kind;
        int rows;
        const char* name;
        const char* lastRow;
    } kinds[] = {{Ems, 18, "特快专递", "交寄人"}, {C5, 8, "C5", "寄信人邮编"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        open(k.kind);
        // Checked with ASSERT so that item(k.rows - 1) below is never out of range.
        ASSERT_EQ(dlg->List1->count(), k.rows);
        EXPECT_EQ(dlg->List1->item(k.rows - 1)->text(), QString::fromUtf8(k.lastRow));
        EXPECT_EQ(dlg->List1->currentRow(), 0);
        EXPECT_TRUE(dlg->Label5->text().contains(QString::fromUtf8(k.name))) << qPrintable(dlg->Label5->text());
        for (int row = 0; row < k.rows; ++row) {
            dlg->List1->setCurrentRow(row);
            for (const auto& b : boxes) {
                // A row missing from the list means the box must be disabled on that row.
                const QList<int>& on = k.kind == Ems ? b.ems : b.standard;
                auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(b.name));
                ASSERT_TRUE(w) << b.name;
                EXPECT_EQ(w->isEnabled(), on.contains(row)) << b.name << " row " << row;
            }
            // Disabled pitch and wrap boxes show 0.
            if (!dlg->TxtCodeSpace->isEnabled())
                EXPECT_EQ(dlg->TxtCodeSpace->text(), QStringLiteral("0"));
            // Same rule for the wrap length: a disabled wrap box shows "0", not the file's value.
            if (!dlg->TxtZhehangLenght->isEnabled())
                EXPECT_EQ(dlg->TxtZhehangLenght->text(), QStringLiteral("0"));
            // Both shown values must equal the raw file cells, so loading a row neither rounds nor
            // reformats them.
            EXPECT_EQ(dlg->TxtLeft->text(), cellOf(layoutFile(k.kind), row, Fld::FldLeft));
            EXPECT_EQ(dlg->ComboFontName->currentText(), cellOf(layoutFile(k.kind), row, Fld::FldFont));
        }
    }
}

// Checks the keystroke filter of the millimetre boxes: digits, minus signs and one decimal point
// pass, and other characters are dropped one by one.
TEST_F(Setting, MillimetreBoxesTakeDigitsMinusAndOnePoint)
{
    open(C5);
    // Each type() replaces the whole text, but a key that is refused leaves the old text. So "x"
    // expects "45", the text left by the case before it; the cases depend on their order. ".5."
    // keeps only its first point, and "--3" shows that minus signs are not limited.
    const struct {
        const char* keys;
        const char* text;
    } cases[] = {
        {"1.5.2", "1.52"}, {"1a2", "12"}, {"--3", "--3"}, {"4 5", "45"}, {"x", "45"}, {".5.", ".5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        type(dlg->TxtLeft, QString::fromLatin1(c.keys));
        EXPECT_EQ(dlg->TxtLeft->text(), QString::fromLatin1(c.text));
        // Each accepted keystroke also reaches row 0 of the in-memory layout at once, without
        // waiting for a row change.
        EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldLeft), QString::fromLatin1(c.text));
    }
    // Input-method text passes the same rule; backspace edits.
    type(dlg->TxtTop, QStringLiteral("7"));
    // The committed text holds a full-width digit, a CJK character, a point and a 9; only ".9"
    // survives, so "7" becomes "7.9".
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("８中.9"));
    QCoreApplication::sendEvent(dlg->TxtTop, &im);
    EXPECT_EQ(dlg->TxtTop->text(), QStringLiteral("7.9"));
    QTest::keyClick(dlg->TxtTop, Qt::Key_Backspace);
    // Backspace removes the last character and the layout follows, giving "7." rather than a
    // normalised number.
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldTop), QStringLiteral("7."));
    // The Excel boxes take anything.
    dlg->TxtRow->clear();
    QTest::keyClicks(dlg->TxtRow, QStringLiteral("a1"));
    EXPECT_EQ(dlg->TxtRow->text(), QStringLiteral("a1"));
}

TEST_F(Setting, PricePitchRoundsHalfToEvenAndKeepsItsValueOnText)
{
    open(Ems);
    dlg->List1->setCurrentRow(16);
    ASSERT_TRUE(dlg->TxtPriceSpace->isEnabled());
    EXPECT_EQ(dlg->TxtPriceSpace->text(), QStringLiteral("7"));
    const struct {
        const char* keys;
        int pitch;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-", 4}, {"", 4}, {".", 4}, {"4.49", 4}, {"-1.5", -2}, {"12", 12}};
    for (const auto& c : cases) {
        type(dlg->TxtPriceSpace, QString::fromLatin1(c.keys));
        EXPECT_EQ(dlg->PricePitch(), c.pitch) << c.keys;
    }
}

// For both kinds, moving through every row must leave each cell as loaded. Then edits on both tabs
// followed by Cancel must leave option.ini and the layout file byte for byte as they were.
TEST_F(Setting, LookingAtRowsChangesNoCellAndCancelWritesNothing)
{
    for (int kind : {Ems, C5}) {
        SCOPED_TRACE(kind);
        const QByteArray option = folder.read(QStringLiteral("option.ini"));
        const QByteArray layout = folder.read(layoutFile(kind));
        open(kind);
        const FieldLayout loaded = dlg->EditLayout();
        // Rows are visited last to first so that each row switch happens, including the move back
        // to row 0.
        for (int row = dlg->List1->count() - 1; row >= 0; --row)
            dlg->List1->setCurrentRow(row);
        for (int row = 0; row < loaded.fieldCount(); ++row)
            for (int p = 0; p < Fld::PropertyCount; ++p)
                EXPECT_EQ(dlg->EditLayout().at(row, p), loaded.at(row, p)) << row << "-" << p;
        // Compared with the file rather than the loaded copy, so a pitch shown as "0" for a
        // disabled box cannot leak into the layout.
        EXPECT_EQ(dlg->EditLayout().at(4, Fld::FldDigitPitch), cellOf(layoutFile(kind), 4, Fld::FldDigitPitch));

        // Edits everywhere, then Cancel.
        dlg->List1->setCurrentRow(1);
        type(dlg->TxtLeft, QStringLiteral("99"));
        QTest::mouseClick(dlg->ChkBlack, Qt::LeftButton);
        choose(dlg->ComboFontName, dlg->ComboFontName->findText(QStringLiteral("黑体")));
        // Tab 1 holds the Excel row and column boxes and the backup check box, so the Cancel also
        // covers edits to option.ini.
        clickTab(dlg->TabStrip1->tabBar(), 1);
        type(dlg->TxtCol, QStringLiteral("C"));
        QTest::mouseClick(dlg->ChkBackup, Qt::LeftButton);
        EXPECT_EQ(dlg->EditLayout().at(1, Fld::FldLeft), QStringLiteral("99"));
        EXPECT_EQ(dlg->EditLayout().at(1, Fld::FldFont), QStringLiteral("黑体"));
        click(dlg->ctBtnCancel);
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
        EXPECT_EQ(folder.read(layoutFile(kind)), layout);
    }
}

// Edits on C5 row 5 must stay on row 5 after switching away and back. Rows 4 and 6 keep their file
// values.
TEST_F(Setting, EditsGoToTheSelectedRowOnly)
{
    open(C5);
    dlg->List1->setCurrentRow(5);
    QTest::mouseClick(dlg->ChkRight, Qt::LeftButton);
    // Read after the click so the expectation below holds whatever the shipped file had in this
    // cell.
    const QString right = dlg->EditLayout().at(5, Fld::FldRightAlign);
    type(dlg->TxtTop, QStringLiteral("12.5"));
    choose(dlg->ComboFontSize, dlg->ComboFontSize->findText(QStringLiteral("28")));
    // A size typed and not chosen from the list is not kept.
    typeInto(dlg->ComboFontSize, QStringLiteral("30"));
    EXPECT_EQ(dlg->TxtSample->font().pointSize(), 28);
    dlg->List1->setCurrentRow(6);
    dlg->List1->setCurrentRow(5);
    // Clearing the selection is not allowed to leave the list with no selected row; row 5 stays
    // selected.
    dlg->List1->clearSelection(); // a row stays selected
    ASSERT_EQ(dlg->List1->selectedItems().size(), 1);
    EXPECT_EQ(dlg->List1->row(dlg->List1->selectedItems().first()), 5);
    EXPECT_EQ(dlg->TxtTop->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dlg->ComboFontSize->currentText(), QStringLiteral("28"));
    EXPECT_EQ(dlg->ChkRight->isChecked(), right == QLatin1String("1"));
    for (int row : {4, 6})
        EXPECT_EQ(dlg->EditLayout().at(row, Fld::FldTop), cellOf(layoutFile(C5), row, Fld::FldTop)) << row;
}

// OK writes the sort, Excel and autosave options and every layout cell, then reorders the address
// recordset. Each case runs in the same folder, so the second case sees what the first one wrote.
TEST_F(Setting, OkWritesTheOptionsAndEveryCellAndReordersTheList)
{
    ModMain& m = ModMain::get();
    // A real database in the temporary folder, so OK can rebuild PostRs and call OnDbRestart.
    m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
    int refills = 0;
    // Counts refills; each OK must call the callback exactly once.
    m.OnDbRestart = [&] { ++refills; };
    const struct {
        int kind;
        // Sort option 1 enables CboSort; option 0, by import order, disables it.
        int sortOption;      // the radio button chosen
        const char* caption; // CboSort
        const char* name;    // sort/name written
        // The ORDER BY that PostRs must end up with for that option.
        const char* order;
    } cases[] = {
        {Ems, 1, "姓名", "姓名", "post_name"},
        // By import order the stored caption stays.
        {C5, 0, "城市", "姓名", "id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        refills = 0;
        const QString file = layoutFile(c.kind);
        open(c.kind);
        dlg->List1->setCurrentRow(2);
        type(dlg->TxtLeft, QStringLiteral("61.5"));
        clickTab(dlg->TabStrip1->tabBar(), 1);
        click(dlg->OptSort[c.sortOption]);
        if (dlg->CboSort->isEnabled())
            choose(dlg->CboSort, dlg->CboSort->findText(QString::fromUtf8(c.caption)));
        else // by import order the box is off: set behind it, its caption must still not be stored
            dlg->CboSort->setCurrentText(QString::fromUtf8(c.caption));
        type(dlg->TxtRow, QStringLiteral("3"));
        type(dlg->TxtCol, QStringLiteral("B"));
        tick(dlg->ChkBackup, true);

        // The file as writing only the changed key would leave it.
        folder.write(QStringLiteral("expected.ini"), folder.read(file));
        ASSERT_TRUE(ProfileFile::writeString(QStringLiteral("Font"), QStringLiteral("2-4"), QStringLiteral("61.5"),
                                             folder.file(QStringLiteral("expected.ini"))));
        const int rows = dlg->List1->count();
        click(dlg->ctBtnOK);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(folder.dialogs().messageCount(), 0);
        EXPECT_FALSE(dlg->PBSetting->isVisible());
        // The progress bar is hidden again once saving ends. Its final value is one step per row
        // plus five, e.g. 8 + 5 = 13 for C5.
        EXPECT_EQ(dlg->PBSetting->value(), rows + 5);

        EXPECT_EQ(folder.read(file), folder.read(QStringLiteral("expected.ini")));
        int keys = 0;
        // Counts keys for all 18 possible fields, each matched at the start of a line. The total
        // must be rows × PropertyCount, so a C5 file gains no keys for fields 8 to 17.
        for (int f = 0; f < 18; ++f)
            for (int p = 0; p < Fld::PropertyCount; ++p)
                keys += folder.read(file).contains("\r\n" + FieldLayout::key(f, p).toLatin1() + "=");
        EXPECT_EQ(keys, rows * Fld::PropertyCount);

        // "?" as the default tells a missing key apart from a key written empty.
        const auto option = [&](const char* s, const char* k) {
            return ProfileFile::getString(QString::fromLatin1(s), QString::fromLatin1(k), QStringLiteral("?"),
                                          folder.file(QStringLiteral("option.ini")));
        };
        EXPECT_EQ(option("sort", "value"), QString::number(c.sortOption));
        EXPECT_EQ(option("sort", "name"), QString::fromUtf8(c.name));
        EXPECT_EQ(option("Envelope", "ExcelRow"), QStringLiteral("3"));
        EXPECT_EQ(option("Envelope", "ExcelCol"), QStringLiteral("B"));
        EXPECT_EQ(option("Autosave", "save"), QStringLiteral("1"));
        EXPECT_EQ(option("font", "txtpricespace"), QStringLiteral("7"));
        // A key the dialog does not manage survives the rewrite of option.ini.
        EXPECT_EQ(option("printstate", "key"), QStringLiteral("0")); // other keys stay
        ASSERT_TRUE(m.PostRs);
        EXPECT_EQ(m.PostRs->orderBy(), QString::fromLatin1(c.order));
        EXPECT_EQ(m.SortByColumn, c.sortOption);
        EXPECT_EQ(refills, 1);
    }
    // Cleared because the lambda captures refills, a local that dies with this test.
    m.OnDbRestart = nullptr;
}

// Values that cannot be parsed load as the defaults the checks below list. An almost empty C5
// layout loads without error, and OK then writes the whole layout.
TEST_F(Setting, UnreadableOptionsLoadAsDefaultsAndAreWrittenAsShown)
{
    folder.write(QStringLiteral("option.ini"),
                 "[sort]\r\nvalue=x\r\nname=nope\r\n[Autosave]\r\nsave=yes\r\n[font]\r\ntxtpricespace=.\r\n");
    folder.write(QStringLiteral("ini/C5.ini"), "[Font]\r\n0-2=abc\r\n0-7=1\r\n");
    open(C5);
    EXPECT_TRUE(dlg->OptSort[0]->isChecked());
    EXPECT_FALSE(dlg->CboSort->isEnabled());
    EXPECT_FALSE(dlg->ChkBackup->isChecked());
    EXPECT_FALSE(dlg->ChkBlack->isChecked());
    EXPECT_TRUE(dlg->ChkPrint->isChecked());
    // "." in txtpricespace is not a number, so the pitch falls back to 7.
    EXPECT_EQ(dlg->PricePitch(), 7);
    // An empty font shows the sample in the default face at 20 points.
    EXPECT_EQ(dlg->TxtSample->font().pointSize(), 20);
    click(dlg->ctBtnOK);
    // A cell the dialog never touched is written back as loaded, even when it is not numeric.
    EXPECT_EQ(ProfileFile::getString("Font", "0-2", "?", folder.file(QStringLiteral("ini/C5.ini"))), QStringLiteral("abc"));
    // A cell absent from the loaded file is written as an empty value, not left out; the "?"
    // default would show if it were missing.
    EXPECT_EQ(ProfileFile::getString("Font", "7-11", "?", folder.file(QStringLiteral("ini/C5.ini"))), QString());
    // The unknown sort name is kept and written back as it was read.
    EXPECT_EQ(ProfileFile::getString("sort", "name", "?", folder.file(QStringLiteral("option.ini"))), QStringLiteral("nope"));
}

// Uses a file size limit to make the writes fail. OK must then show one message naming both files,
// change neither file, and leave the dialog open for a retry.
TEST_F(Setting, AFailedWriteIsReportedOnceAndTheWindowStaysOpen)
{
    if (!FullDisk::available(FullDisk::Kind::SizeLimit))
        GTEST_SKIP() << "no file size limit here";
    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    const QByteArray layout = folder.read(layoutFile(C5));
    open(C5);
    type(dlg->TxtLeft, QStringLiteral("50"));
    {
        FullDisk disk(FullDisk::Kind::SizeLimit);
        ASSERT_TRUE(disk.fillLeaving(0));
        click(dlg->ctBtnOK);
    }
    // result() is still 0, the value a dialog has before it is ever closed.
    EXPECT_EQ(dlg->result(), 0);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    const QString text = folder.dialogs().lastMessage()->text;
    // One message covers both failed files instead of one message per file.
    EXPECT_TRUE(text.contains(QStringLiteral("option.ini")) && text.contains(QStringLiteral("C5.ini"))) << qPrintable(text);
    EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
    EXPECT_EQ(folder.read(layoutFile(C5)), layout);
    EXPECT_FALSE(dlg->PBSetting->isVisible());
    // Space again: the same edits are saved.
    click(dlg->ctBtnOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(cellOf(layoutFile(C5), 0, Fld::FldLeft), QStringLiteral("50"));
}

// ---------------------------------------------------------------- export, import, restore

TEST_F(Setting, ExportWritesEveryCellKeepsForeignKeysAndAddsTheSuffixOnce)
{
    // The chosen name gets ".snf" only when it lacks that suffix in any letter case: "x" becomes
    // "x.snf", "Z.SNF" stays as it is, and "a.b" becomes "a.b.snf".
    const struct {
        int kind;
        const char* chosen;
        const char* written;
        const char* left; // typed into row 0, not saved before the export
    } cases[] = {
        {Ems, "x", "x.snf", "31"},
        {C5, "y.snf", "y.snf", "32"},
        {C5, "Z.SNF", "Z.SNF", "33"},
        {Ems, "a.b", "a.b.snf", "34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const QString written = QString::fromLatin1(c.written);
        // An existing target holding a foreign field key, an old row 0 font and another section.
        // The export must overwrite only the kind's own cells.
        folder.write(written, "[Font]\r\n99-0=keep\r\n0-0=old\r\n\r\n[Other]\r\nx=1\r\n");
        open(c.kind);
        const QString left = QString::fromLatin1(c.left);
        type(dlg->TxtLeft, left);
        // Cleared so shown[0] below is this export's save dialog.
        folder.dialogs().shown.clear();
        folder.dialogs().fileAnswers << folder.file(QString::fromLatin1(c.chosen));
        click(dlg->cmdIniOut);

        ASSERT_GE(folder.dialogs().shown.size(), 2);
        const auto& asked = folder.dialogs().shown[0];
        EXPECT_EQ(asked.kind, QStringLiteral("save"));
        EXPECT_EQ(asked.title, QStringLiteral("导出配置文件..."));
        EXPECT_EQ(asked.filter, QStringLiteral("配置文件(*.snf)|*.snf|所有文件|*.*"));
        const auto* done = folder.dialogs().lastMessage();
        EXPECT_EQ(done->text, QStringLiteral("配置文件导出成功!!!  "));
        EXPECT_EQ(done->title, QStringLiteral("提示"));
        EXPECT_EQ(done->icon(), MsgBox::Exclamation);
        // No second suffix is added to a name that already has one.
        EXPECT_FALSE(QFile::exists(folder.file(written + QStringLiteral(".snf"))));

        // Fields past the kind's row count stay absent ("missing"), even though the loop reaches
        // field 17.
        const int rows = c.kind == Ems ? 18 : 8;
        for (int f = 0; f < 18; ++f)
            for (int p = 0; p < Fld::PropertyCount; ++p)
                EXPECT_EQ(ProfileFile::getString("Font", FieldLayout::key(f, p), "missing", folder.file(written)),
                          f < rows ? dlg->EditLayout().at(f, p) : QStringLiteral("missing"))
                    << f << "-" << p;
        EXPECT_EQ(cellOf(written, 0, Fld::FldLeft), left);
        // Key 99-0 and the [Other] section come through the export unchanged.
        EXPECT_EQ(cellOf(written, 99, 0), QStringLiteral("keep"));
        EXPECT_EQ(ProfileFile::getString("Other", "x", "", folder.file(written)), QStringLiteral("1"));
        // GBK, as other installations read it.
        EXPECT_TRUE(folder.read(written).contains(AnsiCodec::fromUnicode(QStringLiteral("0-0=宋体"))));
        // The layout file waits for OK.
        EXPECT_NE(cellOf(layoutFile(c.kind), 0, Fld::FldLeft), left);
        const QByteArray exported = folder.read(written);
        click(dlg->ctBtnOK);
        EXPECT_EQ(cellOf(layoutFile(c.kind), 0, Fld::FldLeft), left);
        EXPECT_EQ(folder.read(written), exported);
    }
}

// A path in a folder that does not exist gives one failure message. A later export with no queued
// answer is cancelled and writes nothing.
TEST_F(Setting, ExportThatCannotWriteSaysSoAndCancelDoesNothing)
{
    open(C5);
    folder.dialogs().fileAnswers << folder.file(QStringLiteral("no such folder/x"));
    click(dlg->cmdIniOut);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(folder.dialogs().lastMessage()->text.startsWith(QStringLiteral("配置文件没有导出")));

    folder.dialogs().shown.clear();
    click(dlg->cmdIniOut); // cancelled
    ASSERT_EQ(folder.dialogs().shown.size(), 1);
    // The dialog opens in the home folder on the name chosen before.
    EXPECT_EQ(folder.dialogs().shown[0].file.fileName, folder.file(QStringLiteral("no such folder/x")));
    EXPECT_EQ(folder.dialogs().shown[0].initial, QDir::homePath());
}

// Imports a C5 export into an EMS window, then restores the EMS defaults. Neither the import nor
// the cancelled second import writes option.ini or the layout file.
TEST_F(Setting, ImportingAStandardFileIntoEmsThenRestoringTheDefaults)
{
    // A C5 layout with a recognisable cell, exported from its window.
    open(C5);
    type(dlg->TxtLeft, QStringLiteral("77"));
    folder.dialogs().fileAnswers << folder.file(QStringLiteral("c5.snf"));
    click(dlg->cmdIniOut);

    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    const QByteArray ems = folder.read(layoutFile(Ems));
    open(Ems);
    clickTab(dlg->TabStrip1->tabBar(), 1);
    // Typed and not saved; the import reloads the options, so TxtRow shows the file's value
    // afterwards.
    type(dlg->TxtRow, QStringLiteral("9")); // unsaved; the import reads option.ini again
    clickTab(dlg->TabStrip1->tabBar(), 0);
    const int fonts = dlg->ComboFontName->count();
    // Checked up front so the unchanged font count after the imports is known to include this
    // face.
    EXPECT_GE(dlg->ComboFontName->findText(QStringLiteral("楷体_GB2312")), 0);
    folder.dialogs().shown.clear();
    folder.dialogs().fileAnswers << folder.file(QStringLiteral("c5.snf"));
    click(dlg->cmdIniIn);
    ASSERT_EQ(folder.dialogs().shown.size(), 1);
    EXPECT_EQ(folder.dialogs().shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(folder.dialogs().shown[0].title, QStringLiteral("导入配置文件..."));

    // The window keeps its kind's 18 fields. Rows 0 to 7 come from the C5 file, and rows 8 to 17,
    // which that file lacks, become empty.
    EXPECT_EQ(dlg->EditLayout().fieldCount(), 18);
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldLeft), QStringLiteral("77"));
    EXPECT_EQ(dlg->EditLayout().at(7, Fld::FldFont), cellOf(QStringLiteral("c5.snf"), 7, Fld::FldFont));
    for (int f = 8; f < 18; ++f)
        for (int p = 0; p < Fld::PropertyCount; ++p)
            EXPECT_EQ(dlg->EditLayout().at(f, p), QString()) << f << "-" << p;
    EXPECT_EQ(dlg->TxtLeft->text(), QStringLiteral("77"));
    EXPECT_EQ(dlg->List1->currentRow(), 0);
    EXPECT_EQ(dlg->TxtRow->text(), ProfileFile::getString("Envelope", "ExcelRow", "", folder.file("option.ini")));
    // Every list once.
    EXPECT_EQ(dlg->List1->count(), 18);
    EXPECT_EQ(dlg->ComboFontSize->count(), 16);
    EXPECT_EQ(dlg->CboSort->count(), 5);
    EXPECT_EQ(dlg->ComboFontName->count(), fonts);
    // No queued answer, so the open dialog is cancelled and the layout from the earlier import
    // stays.
    click(dlg->cmdIniIn); // cancelled: nothing changes, also after the earlier pick
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldLeft), QStringLiteral("77"));
    EXPECT_EQ(dlg->ComboFontName->count(), fonts);
    EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
    EXPECT_EQ(folder.read(layoutFile(Ems)), ems);

    // The defaults over the layout file, and into the window.
    folder.write(layoutFile(Ems), "[Font]\r\n0-4=1\r\n");
    click(dlg->BtnResume);
    // The restore copies the default file over the layout byte for byte, then reloads every cell
    // and selects row 0.
    EXPECT_EQ(folder.read(layoutFile(Ems)), folder.read(QStringLiteral("dbbackup/EMS.ini")));
    for (int f = 0; f < 18; ++f)
        for (int p = 0; p < Fld::PropertyCount; ++p)
            EXPECT_EQ(dlg->EditLayout().at(f, p), cellOf(QStringLiteral("dbbackup/EMS.ini"), f, p)) << f << "-" << p;
    EXPECT_EQ(dlg->List1->currentRow(), 0);
    EXPECT_EQ(dlg->TxtLeft->text(), cellOf(QStringLiteral("dbbackup/EMS.ini"), 0, Fld::FldLeft));
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

// Files that cannot be opened or have no [Font] section are reported by name and change nothing. A
// section written "[ font ]" still counts as [Font].
TEST_F(Setting, ImportOfAFileWithoutALayoutChangesNothing)
{
    folder.write(QStringLiteral("other.snf"), "[Fonts]\r\n0-0=x\r\n");
    folder.write(QStringLiteral("lower.snf"), "[ font ]\r\n0-4=12\r\n");
    open(C5);
    const FieldLayout before = dlg->EditLayout();
    for (const char* name : {"missing.snf", "other.snf"}) {
        // The message count must be exactly one on each pass, so the record of shown dialogs is
        // cleared first.
        folder.dialogs().shown.clear();
        folder.dialogs().fileAnswers << folder.file(QString::fromLatin1(name));
        click(dlg->cmdIniIn);
        ASSERT_EQ(folder.dialogs().messageCount(), 1) << name;
        EXPECT_TRUE(folder.dialogs().lastMessage()->text.contains(QString::fromLatin1(name)));
        EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldFont), before.at(0, Fld::FldFont));
    }
    folder.dialogs().fileAnswers << folder.file(QStringLiteral("lower.snf"));
    click(dlg->cmdIniIn);
    // Key 0-4 is the row 0 left margin, so "12" shows the spaced lower-case section was read.
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldLeft), QStringLiteral("12"));
}

// The restore must copy even when both files are read-only, and it leaves the layout writable.
// Cancel afterwards does not undo the copy. With the defaults gone it shows one failure message
// and keeps the file.
TEST_F(Setting, RestoreMakesTheLayoutWritableAndReportsAFailedCopy)
{
    const QString layout = folder.file(layoutFile(C5));
    const QString defaults = folder.file(QStringLiteral("dbbackup/C5.ini"));
    // Read bits for owner, group and others, with no write bit at all.
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    folder.write(layoutFile(C5), "[Font]\r\n0-0=x\r\n");
    ASSERT_TRUE(QFile::setPermissions(defaults, readOnly));
    ASSERT_TRUE(QFile::setPermissions(layout, readOnly));
    open(C5);
    click(dlg->BtnResume);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    EXPECT_EQ(folder.read(layoutFile(C5)), folder.read(QStringLiteral("dbbackup/C5.ini")));
    EXPECT_TRUE(QFile::permissions(layout) & QFile::WriteOwner);
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldFont), cellOf(QStringLiteral("dbbackup/C5.ini"), 0, Fld::FldFont));
    // The restore writes the file at once, so rejecting the dialog leaves the defaults in place.
    click(dlg->ctBtnCancel); // the restored defaults stay
    EXPECT_EQ(folder.read(layoutFile(C5)), folder.read(QStringLiteral("dbbackup/C5.ini")));

    ASSERT_TRUE(QFile::remove(defaults));
    folder.write(layoutFile(C5), "[Font]\r\n0-0=y\r\n");
    open(C5);
    click(dlg->BtnResume);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    const auto* failed = folder.dialogs().lastMessage();
    EXPECT_EQ(failed->text, QStringLiteral("操作失败"));
    EXPECT_EQ(failed->style, MsgBox::OKOnly);
    EXPECT_EQ(failed->title, QString());
    // The failed copy leaves the layout bytes as written, and the window still shows the cell
    // loaded from them.
    EXPECT_EQ(folder.read(layoutFile(C5)), QByteArray("[Font]\r\n0-0=y\r\n"));
    EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldFont), QStringLiteral("y"));
}

} // namespace

// ---------------------------------------------------------------- the next print

// Words of the first page as pdftotext places them: text -> left edge in points.
QMultiMap<QString, double> wordLefts(const QString& pdf)
{
    // A key may hold several left edges when a word appears more than once on the page.
    QMultiMap<QString, double> out;
    // -bbox prints each word of page 1 with its box in points. "-" sends the output to stdout,
    // which is what runProgram returns here.
    const QString html = runProgram(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        // NFKC folds full-width and compatibility forms, so words from the PDF compare equal to
        // the plain strings the test writes.
        out.insert(m.captured(2).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble());
    }
    return out;
}

// Prints one envelope before and after moving four recipient fields 10 mm right through the
// dialog. Recipient words must shift by 10 mm and sender words must stay put.
TEST(SettingInPrint, TheRecipientMovedTenMillimetresPrintsTenMillimetresFurtherRight)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    TempProgramFolder folder;
    ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("ini/ZL.ini")));
    ASSERT_TRUE(folder.copyFromBuild(QStringLiteral("option.ini")));
    // Printing goes through the Qt backend to the PDF printer; the backend is reset at the end so
    // it does not leak into other tests.
    AppPrinter::setBackend(std::make_shared<QtPrinterBackend>());
    ASSERT_TRUE(AppPrinter::instance().setCurrentPrinter(AppPrinter::PdfPrinterName()));
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
    // The sender is stored so its words appear on the envelope as a fixed reference.
    SenderStore(m.DbConn).save({"深圳市南山区科技园", "远航信息技术有限公司", "赵立新", "518057", "0755-1", ""});
    m.CurrentKind = 3; // ZL
    m.PaperOrientation = 1;
    m.FillPrintJob({{"朝阳电子科技有限公司", "欧阳建国", "总经理", "010-1", "100020", "建国门外大街1号", "北京"}});

    // Each print takes its output path from the queued file answers and returns the page's word
    // positions.
    const auto print = [&](const char* name) {
        const QString pdf = folder.file(QString::fromLatin1(name));
        folder.dialogs().fileAnswers << pdf;
        EXPECT_TRUE(ModPreviewPrint::PrintEnvelopes());
        return wordLefts(pdf);
    };
    const auto before = print("before.pdf");

    {
        // The dialog is scoped so it is destroyed before the second print. It reads the same ZL
        // layout, since CurrentKind is already 3.
        FrmSetting dlg;
        dlg.show();
        for (int row : {0, 1, 2, 3}) { // company, address, name, title
            dlg.List1->setCurrentRow(row);
            const double left = dlg.TxtLeft->text().toDouble();
            typeInto(dlg.TxtLeft, QString::number(left + 10));
        }
        click(dlg.ctBtnOK);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const auto after = print("after.pdf");
    EXPECT_EQ(folder.dialogs().messageCount(), 0);

    // 10 mm in points: 720 / 25.4 ≈ 28.35. The tolerance below is 0.5 point.
    const double tenMm = 10 * 72 / 25.4;
    const struct {
        const char* word;
        double moved;
    } cases[] = {
        {"朝阳电子科技有限公司", tenMm}, {"建国门外大街1号", tenMm}, {"欧", tenMm},
        {"总经理", tenMm},            {"远航信息技术有限公司", 0},  {"深圳市南山区科技园", 0},
    };
    for (const auto& c : cases) {
        const QString w = QString::fromUtf8(c.word);
        // On failure the message lists every word found, to show how pdftotext split the text.
        ASSERT_TRUE(before.contains(w) && after.contains(w)) << c.word << "\n" << qPrintable(QStringList(before.keys()).join(' '));
        EXPECT_NEAR(after.value(w) - before.value(w), c.moved, 0.5) << c.word;
    }
    AppPrinter::setBackend(nullptr);
}

// ---------------------------------------------------------------- values an envelope can hold

namespace {

// The window shown, driven with the mouse and keys.
class SettingByHand : public Setting {
protected:
    // Waits until the window is exposed, so mouse events land on real widget positions.
    void show(int kind)
    {
        open(kind);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // Refuses to click a hidden or disabled widget, which a plain mouse event would silently
    // ignore. Inside SettingByHand tests it hides the free click.
    void click(QWidget* w)
    {
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Scrolls first, because low EMS rows such as 16 can be outside the viewport, where a click at
    // their rect would miss.
    void chooseRow(int row)
    {
        QListWidgetItem* item = dlg->List1->item(row);
        dlg->List1->scrollToItem(item);
        QTest::mouseClick(dlg->List1->viewport(), Qt::LeftButton, {}, dlg->List1->visualItemRect(item).center());
        ASSERT_EQ(dlg->List1->currentRow(), row);
    }
    // Ctrl+A selects the whole text so the keys replace it. An empty string clears the box with
    // Backspace, since clicking no keys would leave the selection intact.
    void typeInto(QLineEdit* box, const QString& keys)
    {
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << qPrintable(box->objectName());
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, keys);
    }
    QLineEdit* boxNamed(const char* name) { return dlg->findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

// OK must refuse a value no envelope can hold and name both the row and the box in its message. It
// keeps the window open, shows the offending row and writes neither file.
TEST_F(SettingByHand, OkRefusesWhatNoEnvelopeCanHoldNamingTheFieldAndStaysOpen)
{
    const struct {
        int kind;
        int row;
        const char* box;
        const char* keys;
        const char* named; // in the message, after the field's name
    } cases[] = {
        {C5, 1, "TxtLeft", "-1000000000", "左边距"},
        {C5, 1, "TxtLeft", "-325", "左边距"},
        {C5, 0, "TxtTop", "649", "上边距"},
        {C5, 0, "TxtTop", "", "上边距"},
        {C5, 0, "TxtLeft", "--3", "左边距"},
        {C5, 0, "TxtLeft", "-", "左边距"},
        {C5, 2, "TxtNameSpace", "325", "姓名字间距"},
        {C5, 4, "TxtCodeSpace", "1.2-3", "邮编字间距"},
        {C5, 1, "TxtZhehangLenght", "400", "折行长度"},
        {Ems, 16, "TxtPriceSpace", "400", "保价字间距"},
    };
    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.keys);
        const QByteArray layout = folder.read(layoutFile(c.kind));
        show(c.kind);
        chooseRow(c.row);
        const QString field = dlg->List1->item(c.row)->text();
        // Printing is switched on so the row's values are checked.
        if (!dlg->ChkPrint->isChecked())
            click(dlg->ChkPrint);
        typeInto(boxNamed(c.box), QString::fromLatin1(c.keys));
        // Another row is selected before OK, so the check covers every row, not just the one on
        // screen.
        chooseRow(c.row == 0 ? 3 : 0); // the error is found on any row
        const int before = folder.dialogs().messageCount();
        click(dlg->ctBtnOK);
        ASSERT_EQ(folder.dialogs().messageCount(), before + 1);
        const QString text = folder.dialogs().lastMessage()->text;
        EXPECT_TRUE(text.contains(QStringLiteral("“%1”").arg(field)) && text.contains(QString::fromUtf8(c.named)))
            << qPrintable(text);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(dlg->List1->currentRow(), c.row); // the row to mend is shown
        EXPECT_EQ(folder.read(layoutFile(c.kind)), layout);
        EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
        // A fresh dialog for each case, so one case's refused edit cannot carry into the next.
        dlg.reset();
    }

    // At the edge of the paper, and a value mended after the refusal, are saved.
    show(C5);
    chooseRow(1);
    // Refused first, then corrected in the same window; the second OK saves the corrected values.
    typeInto(dlg->TxtLeft, QStringLiteral("-1000"));
    click(dlg->ctBtnOK);
    typeInto(dlg->TxtLeft, QStringLiteral("-324.1"));
    chooseRow(0);
    typeInto(dlg->TxtTop, QStringLiteral("648.2"));
    click(dlg->ctBtnOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(cellOf(layoutFile(C5), 1, Fld::FldLeft), QStringLiteral("-324.1"));
    EXPECT_EQ(cellOf(layoutFile(C5), 0, Fld::FldTop), QStringLiteral("648.2"));
}

// A paste that fails the filter is refused as a whole, not trimmed like typed keys, so every box
// keeps its text. With nothing changed, OK rewrites both files to identical bytes.
TEST_F(SettingByHand, BadPastesAreRefusedAndOkLeavesTheFilesAsTheyWere)
{
    const QString nines(20, QLatin1Char('9'));
    // Letters, an exponent, a doubled minus, two points, a lone minus, full-width digits, and
    // twenty nines, a value too large to accept.
    const QStringList pastes = {QStringLiteral("abc"), QStringLiteral("1e9"), QStringLiteral("--3"),
                                QStringLiteral("12.5.6"), QStringLiteral("-"), QStringLiteral("１２"), nines};
    const struct {
        int row;
        const char* box;
    } boxes[] = {{0, "TxtLeft"}, {0, "TxtTop"}, {0, "TxtZhehangLenght"}, {2, "TxtNameSpace"}, {4, "TxtCodeSpace"},
                 {16, "TxtPriceSpace"}};
    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    const QByteArray layout = folder.read(layoutFile(Ems));
    show(Ems);
    for (const auto& b : boxes) {
        chooseRow(b.row);
        QLineEdit* box = boxNamed(b.box);
        ASSERT_TRUE(box->isEnabled()) << b.box;
        const QString shownBefore = box->text();
        for (const QString& p : pastes) {
            SCOPED_TRACE(std::string(b.box) + " " + p.toStdString());
            QGuiApplication::clipboard()->setText(p);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->text(), shownBefore);
        }
    }
    click(dlg->ctBtnOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    EXPECT_EQ(folder.read(layoutFile(Ems)), layout);
    EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
}

// Every layout shipped with the build must pass the same check OK uses, for all six kinds 0 to 5.
TEST_F(Setting, TheShippedLayoutsFitTheirEnvelopes)
{
    // SetUp copies only the EMS and C5 layouts, so the other kinds' files are copied here.
    for (const char* f : {"ini/C4.ini", "ini/ZL.ini", "ini/DL.ini", "ini/B6.ini"})
        ASSERT_TRUE(folder.copyFromBuild(QString::fromLatin1(f))) << f;
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_EQ(LayoutLimits::LayoutProblem(FieldLayout::load(kind), kind, true), QString()) << kind;
}

// An import that fails the layout check or the size cap is refused with one message before
// anything in the window changes. An accepted import replaces the cells. Neither case writes the
// layout or option file.
TEST_F(Setting, AnImportNoEnvelopeCanHoldIsRefusedBeforeAnythingChanges)
{
    const QByteArray shipped = folder.read(layoutFile(C5));
    // Returns the shipped C5 layout with one cell overwritten, e.g. ("1-4", "-1000000000") for row
    // 1's left margin.
    const auto with = [&](const char* key, const char* value) {
        folder.write(QStringLiteral("x.snf"), shipped);
        EXPECT_TRUE(ProfileFile::writeString("Font", key, value, folder.file(QStringLiteral("x.snf"))));
        return folder.read(QStringLiteral("x.snf"));
    };
    // A valid layout padded with comment lines to a size.
    const auto padded = [&](qint64 size) {
        // Appends 1004-byte comment lines while they fit, then fills the rest with ';'. For
        // example, 1048576 becomes the shipped file plus whole lines plus a short tail, exactly
        // 1048576 bytes.
        QByteArray out = shipped;
        const QByteArray line = "; " + QByteArray(1000, 'x') + "\r\n";
        while (out.size() + line.size() <= size)
            out += line;
        return out + QByteArray(size - out.size(), ';');
    };
    const struct {
        const char* what;
        QByteArray file;
        const char* said; // "" when imported
    } cases[] = {
        {"a left a billion millimetres out", with("1-4", "-1000000000"), "左边距"},
        {"a top below the paper", with("0-5", "1000000000"), "上边距"},
        {"a font size of 0", with("0-1", "0"), "字体大小"},
        {"a font size of 99999", with("2-1", "99999"), "字体大小"},
        {"a lone minus as a position", with("3-5", "-"), "上边距"},
        {"no key of the kind", "[Font]\r\n99-0=x\r\nabc=1\r\n", "[Font]"},
        {"over a mebibyte", padded(1024 * 1024 + 1), "1 MB"},
        {"a mebibyte", padded(1024 * 1024), ""},
    };
    const QByteArray option = folder.read(QStringLiteral("option.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QStringLiteral("in.snf"), c.file);
        open(C5);
        // The unsaved 55 survives a refused import and is replaced by an accepted one.
        type(dlg->TxtLeft, QStringLiteral("55")); // unsaved: stays unless imported over
        const FieldLayout before = dlg->EditLayout();
        const int messages = folder.dialogs().messageCount();
        folder.dialogs().fileAnswers << folder.file(QStringLiteral("in.snf"));
        // The global helper is named outright and its result is asserted, so a click that never
        // happened fails here, not in the checks below.
        ASSERT_TRUE(::click(dlg->cmdIniIn));
        if (*c.said) {
            ASSERT_EQ(folder.dialogs().messageCount(), messages + 1);
            EXPECT_TRUE(folder.dialogs().lastMessage()->text.contains(QString::fromUtf8(c.said)))
                << qPrintable(folder.dialogs().lastMessage()->text);
            for (int f = 0; f < before.fieldCount(); ++f)
                for (int p = 0; p < Fld::PropertyCount; ++p)
                    EXPECT_EQ(dlg->EditLayout().at(f, p), before.at(f, p)) << f << "-" << p;
            EXPECT_EQ(dlg->TxtLeft->text(), QStringLiteral("55"));
        } else {
            EXPECT_EQ(folder.dialogs().messageCount(), messages);
            EXPECT_EQ(dlg->EditLayout().at(0, Fld::FldLeft), cellOf(QStringLiteral("in.snf"), 0, Fld::FldLeft));
        }
        // Import never writes the layout or option file; only OK does.
        EXPECT_EQ(folder.read(layoutFile(C5)), shipped);
        EXPECT_EQ(folder.read(QStringLiteral("option.ini")), option);
    }
}

} // namespace
