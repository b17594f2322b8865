/*
 * Tests the toolbar's two property pages, the colour chooser and the file dialog helper. It drives
 * them through scripted dialogs that hand out queued answers and record every prompt, message and
 * request. The button-page tests point a page at a toolbar, show one button index and run an
 * action or type into fields. They then compare the toolbar's key order and the page's index,
 * scroll range and fields. The general-page tests check that each selected toolbar is written with
 * Redraw off and has it back on afterwards. The colour and file tests check the arguments each
 * dialog receives and how its answer is turned into a result.
 */
#include "ToolbarFixture.h"

#include "TempProgramFolder.h"
#include "controls/KeyRule.h"
#include "UserInput.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/RuntimeError.h"
#include "toolbar/basChooseColor.h"
#include "toolbar/basTovanIFceComp.h"
#include "toolbar/basFileDialogs.h"
#include "toolbar/ppgTBButtons.h"
#include "toolbar/ppgTBGeneral.h"

#include "ErrorOf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the keys by 1-based index from 1 to ButtonCount, so an empty toolbar gives an empty list.
// The action table compares button order through this list.
QStringList keysOf(ovkToolbar& t)
{
    QStringList out;
    for (int i = 1; i <= t.ButtonCount(); ++i)
        out << t.ButtonKey(i);
    return out;
}

// The dialogs reference is bound from folder in its initialiser, so folder must stay declared
// above it, because members are built in declaration order.
struct ButtonsPage : ToolbarTest {
    TempProgramFolder folder;
    ScriptedDialogs& dialogs = folder.dialogs();

    // Buttons are added in list order, so key i of the list lands at button index i.
    ovkToolbar& withButtons(const QStringList& keys)
    {
        ovkToolbar& t = make(400, 30);
        for (const QString& key : keys)
            t.AddButtonEx(key);
        return t;
    }
};

}

TEST_F(ButtonsPage, ActionsAddRemoveMoveAndSwap)
{
    // shown is the button index the page shows before the action. input holds queued answers for
    // the input prompt, with nullopt standing for a cancelled prompt. message is the one expected
    // message box text, or empty when no message may appear.
    struct Case {
        const char* name;
        int shown;
        int action;
        QList<std::optional<QString>> input;
        QStringList keys;
        int shownAfter;
        QString message;
    };
    using P = ppgTBButtons;
    // Worked rows: "left" from 3 turns A B C D into A C B D, and the page follows the button to 2.
    // "move to 3" from 1 takes A out and reinserts it at 3, giving B C A D, not a swap of A and C.
    // An index of 5 and the non-number x give the same out-of-range message and change nothing. An
    // empty answer and a cancel both leave everything as it was, with no message.
    const QList<Case> cases = {
        {"add after the shown one", 2, P::AddAction, {}, {"A", "B", "", "C", "D"}, 3, {}},
        {"add after the last", 4, P::AddAction, {}, {"A", "B", "C", "D", ""}, 5, {}},
        {"remove", 2, P::RemoveAction, {}, {"A", "C", "D"}, 2, {}},
        {"remove the last", 4, P::RemoveAction, {}, {"A", "B", "C"}, 3, {}},
        {"left", 3, P::LeftAction, {}, {"A", "C", "B", "D"}, 2, {}},
        {"left of the first", 1, P::LeftAction, {}, {"A", "B", "C", "D"}, 1,
         "Button cannot be moved any further left."},
        {"right", 2, P::RightAction, {}, {"A", "C", "B", "D"}, 3, {}},
        {"right of the last", 4, P::RightAction, {}, {"A", "B", "C", "D"}, 4,
         "Button cannot be moved any further right."},
        {"move to 3", 1, P::MoveAction, {QStringLiteral("3")}, {"B", "C", "A", "D"}, 3, {}},
        {"move to 1", 4, P::MoveAction, {QStringLiteral("1")}, {"D", "A", "B", "C"}, 1, {}},
        {"move out of range", 1, P::MoveAction, {QStringLiteral("5")}, {"A", "B", "C", "D"}, 1,
         "Value entered out of range."},
        {"move to no number", 1, P::MoveAction, {QStringLiteral("x")}, {"A", "B", "C", "D"}, 1,
         "Value entered out of range."},
        {"move, empty answer", 2, P::MoveAction, {QString()}, {"A", "B", "C", "D"}, 2, {}},
        {"move, cancelled", 2, P::MoveAction, {std::nullopt}, {"A", "B", "C", "D"}, 2, {}},
    };
    // Each case builds a fresh four-button toolbar and page, and clears the recorded prompts, so
    // no case sees state from an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovkToolbar& t = withButtons({"A", "B", "C", "D"});
        dialogs.shown.clear();
        dialogs.inputAnswers = c.input;
        ppgTBButtons page;
        page.setSelectedControls({&t});
        page.showButton(c.shown);
        page.runAction(c.action);
        EXPECT_EQ(keysOf(t), c.keys);
        EXPECT_EQ(page.shownButton(), c.shownAfter);
        // Whatever the action, the scroll bar's maximum must equal the new button count.
        EXPECT_EQ(page.hsbIDX->maximum(), t.ButtonCount());
        EXPECT_EQ(page.txtField[0]->text(), QString::number(c.shownAfter));
        // c.keys is 0-based while shownAfter is 1-based, hence the minus one. Field 1 must show
        // the key of the button now shown.
        EXPECT_EQ(page.txtField[1]->text(), c.keys.at(c.shownAfter - 1));
        EXPECT_EQ(dialogs.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// The move action asks through an input prompt whose text names the shown index and the valid
// range 1 to ButtonCount, here 1 to 3.
TEST_F(ButtonsPage, TheSwapQuestionNamesTheButtonAndTheRange)
{
    ovkToolbar& t = withButtons({"A", "B", "C"});
    ppgTBButtons page;
    page.setSelectedControls({&t});
    page.showButton(2);
    page.runAction(ppgTBButtons::MoveAction);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Swap Button"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Swap button 2 with which index?\n\nPlese select a position between 1 and 3"));
}

// Removing the only button leaves zero buttons, and the key field is disabled. Adding a button
// then shows index 1 and enables the field again.
TEST_F(ButtonsPage, RemovingTheLastButtonDisablesTheFields)
{
    ovkToolbar& t = withButtons({"A"});
    ppgTBButtons page;
    page.setSelectedControls({&t});
    EXPECT_TRUE(page.txtField[1]->isEnabled());
    page.runAction(ppgTBButtons::RemoveAction);
    EXPECT_EQ(t.ButtonCount(), 0);
    EXPECT_FALSE(page.txtField[1]->isEnabled());
    page.runAction(ppgTBButtons::AddAction);
    EXPECT_EQ(t.ButtonCount(), 1);
    EXPECT_EQ(page.shownButton(), 1);
    EXPECT_TRUE(page.txtField[1]->isEnabled());
}

// Sets every field of button 2 and then checks the order of property notices that ApplyChanges
// raises, with button 1 left as it was.
TEST_F(ButtonsPage, ApplyWritesEveryPropertyInOrder)
{
    ovkToolbar& t = withButtons({"A", "B"});
    ppgTBButtons page;
    page.setSelectedControls({&t});
    page.showButton(2);

    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString picture = folder.file(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture));
    // Each browsePicture call uses one queued file answer, so three answers serve frames 0 to 2.
    dialogs.fileAnswers = {picture, picture, picture};
    for (int frame = 0; frame < 3; ++frame)
        page.browsePicture(frame);
    ASSERT_EQ(dialogs.fileRequests.size(), 3);
    EXPECT_EQ(dialogs.fileRequests[0].title, QStringLiteral("Browse Picture"));
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, QStringLiteral("BMP"));

    page.show();
    // Fields 1 to 6 are key, caption, tool tip, placeholder width, description and group ID. This
    // matches the values read back below, such as width 40 and group 3.
    choose(page.cboStyle, 0);
    typeInto(page.txtField[1], QStringLiteral("key"));
    typeInto(page.txtField[2], QStringLiteral("标题"));
    typeInto(page.txtField[3], QStringLiteral("tip"));
    typeInto(page.txtField[4], QStringLiteral("40"));
    typeInto(page.txtField[5], QStringLiteral("desc"));
    typeInto(page.txtField[6], QStringLiteral("3"));
    tick(page.chkEnabled, false);
    tick(page.chkChecked, true);
    tick(page.chkCaption, true);
    tick(page.chkUseMask, false);
    tick(page.chkVisible, false);
    // The colour dialog's single queued answer becomes the mask colour, which is read back below
    // as ole(1, 2, 3).
    dialogs.colourAnswers = {ole(1, 2, 3)};
    page.browseMaskColour();
    EXPECT_TRUE(page.Changed());

    // Notices are cleared so that only those raised by ApplyChanges are compared.
    notices.clear();
    page.ApplyChanges();
    QStringList names;
    // Trailing digits are stripped, so "ButtonKey2" compares as "ButtonKey".
    for (QString n : notices)
        names << n.remove(QRegularExpression(QStringLiteral("\\d+$")));
    // Every "State" notice is dropped, so the order check ignores them wherever they fall.
    names.removeAll(QStringLiteral("State"));
    EXPECT_EQ(names, (QStringList{"ButtonStyle", "ButtonKey", "ButtonCaption", "ButtonToolTipText",
                                  "ButtonPlaceholderWidth", "ButtonDescription", "ButtonGroupID", "ButtonEnabled",
                                  "ButtonChecked", "ButtonAlwaysShowCaption", "ButtonUseMaskColor", "ButtonVisible",
                                  "ButtonMaskColor", "ButtonPicture", "ButtonPictureOver", "ButtonPictureDown"}));
    EXPECT_EQ(t.ButtonKey(2), QStringLiteral("key"));
    EXPECT_EQ(t.ButtonPlaceholderWidth(2), 40.0f);
    EXPECT_EQ(t.ButtonGroupID(2), 3);
    EXPECT_EQ(t.ButtonMaskColor(2), ole(1, 2, 3));
    EXPECT_TRUE(t.ButtonPictureDown(2).hasImage());
    // Button 1 keeps its key, which shows that the apply writes only to the shown button.
    EXPECT_EQ(t.ButtonKey(1), QStringLiteral("A"));
}

// Moving the scroll bar first applies the pending edit to the button being left, so caption 1
// becomes "first". It then loads button 2 and clears Changed. Asking for index 3 of two buttons
// gives the not-found message and disables the fields.
TEST_F(ButtonsPage, EditsAreAppliedBeforeAnotherButtonIsShown)
{
    ovkToolbar& t = withButtons({"A", "B"});
    ppgTBButtons page;
    page.setSelectedControls({&t});
    page.show();
    typeInto(page.txtField[2], QStringLiteral("first"));
    page.hsbIDX->setValue(2);
    EXPECT_EQ(t.ButtonCaption(1), QStringLiteral("first"));
    EXPECT_EQ(page.txtField[1]->text(), QStringLiteral("B"));
    EXPECT_FALSE(page.Changed());

    page.showButton(3);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Button index '3' not found.")});
    EXPECT_FALSE(page.txtField[1]->isEnabled());
}

// A file holding plain text instead of an image brings up "Invalid picture", and the page stays
// unchanged.
TEST_F(ButtonsPage, AFileThatIsNoPictureKeepsTheOldOne)
{
    ovkToolbar& t = withButtons({"A"});
    ppgTBButtons page;
    page.setSelectedControls({&t});
    const QString bad = folder.file(QStringLiteral("bad.bmp"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    dialogs.fileAnswers = {bad};
    page.browsePicture(0);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Invalid picture")});
    EXPECT_FALSE(page.Changed());
}

// The first toolbar comes from make, whose surface at() reads. The second is free-standing and
// only initialised. Both are selected together, so one ApplyChanges must write to both.
TEST_F(ToolbarTest, GeneralPageWritesEveryToolbarWithRedrawOffThenRefreshes)
{
    TempProgramFolder folder;
    ovkToolbar& first = make(300, 30);
    first.AddButtonEx(QStringLiteral("a"));
    ovkToolbar second;
    second.resize(300, 30);
    second.InitProperties();

    ppgTBGeneral page;
    page.setSelectedControls({&first, &second});
    // With a freshly initialised toolbar selected, the combo shows the raised border style.
    EXPECT_EQ(page.cboBorderStyle->currentIndex(), int(tbbsRaised));
    const QRgb before = at(0, 0);

    QStringList drawnWhileWriting;
    for (ovkToolbar* t : {&first, &second}) {
        // Records any property that changes while that toolbar's Redraw is on. An empty list
        // afterwards shows that every write happened with Redraw off.
        QObject::connect(t, &ovkToolbar::propertyChanged, [t, &drawnWhileWriting](const QString& n) {
            if (t->Redraw)
                drawnWhileWriting << n;
        });
    }
    page.show();
    choose(page.cboBorderStyle, tbbsNone);
    choose(page.cboAppearance, ifcaFlat);
    tick(page.chkSounds, false);
    tick(page.chkBorderTop, false);
    // The general page's only text field sets ButtonGap, read back as 7 below.
    typeInto(page.txtField, QStringLiteral("7"));
    page.ApplyChanges();

    EXPECT_TRUE(drawnWhileWriting.isEmpty()) << drawnWhileWriting.join(',').toStdString();
    for (ovkToolbar* t : {&first, &second}) {
        EXPECT_TRUE(t->Redraw);
        EXPECT_EQ(t->BorderStyle(), int(tbbsNone));
        EXPECT_EQ(t->Appearance(), int(ifcaFlat));
        EXPECT_FALSE(t->PlaySounds());
        EXPECT_FALSE(t->BorderTop());
        EXPECT_EQ(t->ButtonGap(), 7);
    }
    // The first toolbar was drawn again: its raised corner is gone.
    EXPECT_NE(at(0, 0), before);
    EXPECT_EQ(at(0, 0), back());
}

// Typed key by key: a digit types, anything else beeps and is dropped (unlike the boxes of the
// windows, where a refused key makes no sound); editing keys work.
TEST_F(ButtonsPage, NumberBoxesBeepAtOtherKeys)
{
    // The beeper is replaced by a counter, so refused keys can be counted instead of heard.
    int beeps = 0;
    KeyRule::setBeeper([&] { ++beeps; });
    ovkToolbar& t = withButtons({QStringLiteral("a")});
    ppgTBButtons buttons;
    buttons.setSelectedControls({&t});
    ppgTBGeneral general;
    general.setSelectedControls({&t});
    const struct {
        const char* what;
        QLineEdit* box;
    } boxes[] = {{"button width", buttons.txtField[4]}, {"button group", buttons.txtField[6]},
                 {"general", general.txtField}};
    // In "1a2 -3" the letter, the space and the minus are refused, giving 3 beeps and the text
    // "123". Backspace then gives "12", Left puts the cursor before the 2, and Delete removes it,
    // leaving "1" with no new beep.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        beeps = 0;
        b.box->clear();
        QTest::keyClicks(b.box, QStringLiteral("1a2 -3"));
        EXPECT_EQ(b.box->text(), QStringLiteral("123"));
        EXPECT_EQ(beeps, 3);
        QTest::keyClick(b.box, Qt::Key_Backspace);
        QTest::keyClick(b.box, Qt::Key_Left);
        QTest::keyClick(b.box, Qt::Key_Delete);
        EXPECT_EQ(b.box->text(), QStringLiteral("1"));
        EXPECT_EQ(beeps, 3);
    }
    // The text boxes beside them take any key.
    beeps = 0;
    QTest::keyClicks(buttons.txtField[2], QStringLiteral("a-b"));
    EXPECT_EQ(beeps, 0);
    // The beeper lambda captures the local counter by reference, so it is cleared before the test
    // returns. Otherwise a later refused key would write to a dead stack variable.
    KeyRule::setBeeper({});
}

// With align 1 set, asking for AutoSize makes ApplyChanges raise a runtime error. Redraw must
// still be back on afterwards.
TEST_F(ToolbarTest, GeneralPageLeavesARefusingToolbarDrawing)
{
    TempProgramFolder folder;
    ovkToolbar& t = make(300, 30);
    t.SetAlign(1);
    ppgTBGeneral page;
    page.setSelectedControls({&t});
    page.chkAutoSize->setChecked(true);
    EXPECT_NE(errorOf([&] { page.ApplyChanges(); }), 0);
    EXPECT_TRUE(t.Redraw);
}

namespace {
// Each test stores settings in a temporary folder instead of the real user scope. Each starts with
// every custom colour slot set to 0.
struct ColourDialog : ::testing::Test {
    TempProgramFolder folder;
    ScriptedDialogs& dialogs = folder.dialogs();
    QTemporaryDir settingsDir;

    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        basChooseColor::CustomColourSet().fill(0);
    }
    void TearDown() override { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString()); }
    // Writes "CustomColours/<key>" into the same INI settings, under organisation "envprint" and
    // the helper's application name, that the colour dialog reads when told to load.
    void store(const QString& key, const QString& value)
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("envprint"),
                    QString::fromLatin1(basChooseColor::kSettingsApplication));
        s.setValue(QStringLiteral("CustomColours/") + key, value);
    }
};
}

// The first call meets a cancel and returns -1. The second returns the chosen colour as a qint32,
// and its third argument true opens the dialog in full. The initial colour is passed through
// unchanged.
TEST_F(ColourDialog, CancelGivesMinusOneAndAChoiceItsColour)
{
    dialogs.colourAnswers = {std::nullopt, ole(10, 20, 30)};
    EXPECT_EQ(basChooseColor::ShowColorDialog(nullptr, ole(1, 1, 1)), -1);
    EXPECT_EQ(basChooseColor::ShowColorDialog(nullptr, ole(1, 1, 1), true), qint32(ole(10, 20, 30)));
    ASSERT_EQ(dialogs.colourDialogs.size(), 2);
    EXPECT_EQ(dialogs.colourDialogs[1].initial, ole(1, 1, 1));
    EXPECT_TRUE(dialogs.colourDialogs[1].fullOpen);
    // Not loaded: the colours start black.
    EXPECT_EQ(dialogs.colourDialogs[0].custom[0], 0u);
}

// With the fourth argument true, the stored strings are read as leading numbers. "255" gives 0xFF,
// "abc" gives 0, "65280" gives 0xFF00 and "12 rest" gives 12. The unstored slots checked here come
// back white (0xFFFFFF), not the 0 the fixture set, so loading overwrites those slots too.
TEST_F(ColourDialog, CustomColoursComeFromTheSettings)
{
    store(QStringLiteral("3"), QStringLiteral("255"));
    store(QStringLiteral("4"), QStringLiteral("abc"));
    store(QStringLiteral("5"), QStringLiteral("65280"));
    store(QStringLiteral("6"), QStringLiteral("12 rest"));
    basChooseColor::ShowColorDialog(nullptr, 0, false, true);
    ASSERT_EQ(dialogs.colourDialogs.size(), 1);
    const auto& custom = dialogs.colourDialogs[0].custom;
    EXPECT_EQ(custom[3], 0xFFu);
    EXPECT_EQ(custom[4], 0u);
    EXPECT_EQ(custom[5], 0xFF00u);
    EXPECT_EQ(custom[6], 12u);
    for (int i : {0, 1, 2, 7, 15})
        EXPECT_EQ(custom[size_t(i)], 0xFFFFFFu) << i;
}

// Mode 2 saves and confirms overwrites, and mode 3 saves without confirming. Mode 4 opens without
// requiring an existing file, while modes 1 and 0 open and require one.
TEST(FileDialog, ModesChooseTheDialogAndItsPrompts)
{
    TempProgramFolder folder;
    ScriptedDialogs& dialogs = folder.dialogs();
    struct Case {
        int mode;
        FileRequest::Mode kind;
        bool confirmOverwrite;
        bool mustExist;
    };
    for (const Case& c : {Case{2, FileRequest::Save, true, true}, Case{3, FileRequest::Save, false, true},
                          Case{4, FileRequest::Open, true, false}, Case{1, FileRequest::Open, true, true},
                          Case{0, FileRequest::Open, true, true}}) {
        dialogs.fileRequests.clear();
        // The answer ends in two spaces, and the returned name lacks them, so trailing blanks are
        // trimmed. The file is written before the call, so no open mode asks anything, which the
        // message count of 0 below confirms.
        dialogs.fileAnswers = {folder.file(QStringLiteral("option.ini")) + QStringLiteral("  ")};
        folder.write(QStringLiteral("option.ini"), "x");
        const QString got = basFileDialogs::ShowFileDialog(nullptr, QStringLiteral("T"), QStringLiteral("All|*.*"), 1,
                                                           QString(), folder.path(), QStringLiteral("BMP"), c.mode);
        EXPECT_EQ(got, folder.file(QStringLiteral("option.ini"))) << c.mode;
        ASSERT_EQ(dialogs.fileRequests.size(), 1);
        const FileRequest& r = dialogs.fileRequests[0];
        EXPECT_EQ(r.mode, c.kind) << c.mode;
        if (c.kind == FileRequest::Save)
            EXPECT_EQ(r.confirmOverwrite, c.confirmOverwrite) << c.mode;
        else
            EXPECT_EQ(r.mustExist, c.mustExist) << c.mode;
        EXPECT_EQ(r.folder, folder.path());
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("BMP"));
    }
    EXPECT_EQ(dialogs.messageCount(), 0);
}

// In mode 4, a name that does not exist brings a create question. No shows the file dialog again,
// and Yes returns the name, so there are two requests and two messages.
TEST(FileDialog, OpeningANewNameAsksWhetherToCreateIt)
{
    TempProgramFolder folder;
    ScriptedDialogs& dialogs = folder.dialogs();
    const QString fresh = folder.file(QStringLiteral("new.bmp"));
    // No: the dialog comes again; then Yes takes the name.
    dialogs.fileAnswers = {fresh, fresh};
    dialogs.messageAnswers = {MsgBox::No, MsgBox::Yes};
    EXPECT_EQ(basFileDialogs::ShowFileDialog(nullptr, QStringLiteral("T"), QString(), 1, QString(), QString(),
                                             QString(), 4),
              fresh);
    EXPECT_EQ(dialogs.messageCount(), 2);
    EXPECT_EQ(dialogs.fileRequests.size(), 2);
    // Given an empty initial folder, the dialog is pointed at the process's current directory.
    EXPECT_EQ(dialogs.fileRequests[0].folder, QDir::currentPath());

    // Cancelled: empty, quietly.
    dialogs.shown.clear();
    // Both queued file answers are used up by this call. It returns empty and shows no message.
    EXPECT_TRUE(basFileDialogs::ShowFileDialog(nullptr, {}, {}, 1, {}, {}, {}, 1).isEmpty());
    EXPECT_EQ(dialogs.messageCount(), 0);

    // A name longer than the dialog's buffer opens nothing.
    dialogs.fileRequests.clear();
    // A 258-character default name fails with error 5 before any file dialog is requested.
    EXPECT_EQ(errorOf([&] { basFileDialogs::ShowFileDialog(nullptr, {}, {}, 1, QString(258, 'x'), {}, {}, 1); }), 5);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
}
