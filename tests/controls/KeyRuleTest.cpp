/*
 * Tests KeyRule, which sets an input rule on a QLineEdit: digits with an optional length limit,
 * millimetre numbers, or dates. Text that is pasted or dropped, through Ctrl+V, Shift+Insert, the
 * context menu or a drop, is either taken whole, with one textEdited signal, or refused whole with
 * one beep. Typed keys and input-method text are filtered one character at a time without a sound,
 * and text the program sets is left as it is. A replaceable beeper hook counts the beeps, and the
 * last test checks the box inside Calendar.
 */
#include <gtest/gtest.h>

#include "controls/Calendar.h"
#include "controls/KeyRule.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

// The ways a user puts text into a box besides typing it.
enum class Way { CtrlV, ShiftInsert, Menu, Drop };
// Gives each way a readable name for SCOPED_TRACE.
const char* name(Way w)
{
    switch (w) {
    case Way::CtrlV: return "Ctrl+V";
    case Way::ShiftInsert: return "Shift+Insert";
    case Way::Menu: return "context menu";
    case Way::Drop: return "drop";
    }
    return "";
}

// Every way except a drop puts the text on the clipboard first. ASSERT_TRUE inside this void
// helper returns only from put, and the failure is still recorded.
void put(QLineEdit* box, Way way, const QString& text)
{
    switch (way) {
    case Way::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Way::Menu: {
        QGuiApplication::clipboard()->setText(text);
        const QPoint at = box->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &open);
        // Opening the menu leaves it as the active popup. Paste is found by its translated label
        // prefix, so the check holds under any translation.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                paste = a;
        ASSERT_TRUE(paste && paste->isEnabled() && paste->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        break;
    }
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        // Near the right edge the drop lands after the existing text, so an accepted drop appends
        // like a paste does. Enter and move come first because the box decides there whether to
        // accept the drop.
        const QPointF at(box->width() - 2, box->height() / 2); // after the text
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box, &drop);
        break;
    }
    }
}

// A global counter, because the beeper set in the next test is a lambda with no captures.
int beeps = 0;

// A case whose result equals its starting text expects a refusal. A code of 1000201, longer than
// the limit, is kept but takes nothing more. Twenty nines pass a box without a limit. Dates turn
// dots into slashes but refuse dashes.
TEST(KeyRule, PastedAndDroppedTextKeepsToTheRuleOfTypedKeys)
{
    KeyRule::setBeeper([] { ++beeps; });
    using Make = std::function<void(QLineEdit*)>;
    const Make digits6 = [](QLineEdit* b) { KeyRule::digits(b, 6); };
    const Make digits = [](QLineEdit* b) { KeyRule::digits(b); };
    const Make mm = [](QLineEdit* b) { KeyRule::millimetres(b); };
    const Make date = [](QLineEdit* b) { KeyRule::dates(b); };
    const QString nines = QString(20, QLatin1Char('9'));
    const struct {
        const char* what;
        Make rule;
        QString before;
        QString pasted;
        QString after; // == before: refused
    } cases[] = {
        {"digits", digits6, "12", "34", "1234"},
        {"letters", digits6, "12", "abc", "12"},
        {"a full-width number", digits6, "12", "１２", "12"},
        {"more than the box takes is refused, not cut", digits6, "1234", "567", "1234"},
        {"twenty nines into six digits", digits6, "", nines, ""},
        {"a stored longer code stays and takes nothing more", digits6, "1000201", "1", "1000201"},
        {"digits without a limit", digits, "", nines, nines},
        {"a sign in a digit box", digits, "", "-3", ""},
        {"a number", mm, "", "-12.5", "-12.5"},
        {"a number after a minus", mm, "-", "3", "-3"},
        {"abc", mm, "", "abc", ""},
        {"an exponent", mm, "", "1e9", ""},
        {"two minus signs", mm, "", "--3", ""},
        {"two points", mm, "", "12.5.6", ""},
        {"a point into a box that holds one", mm, "1.5", ".2", "1.5"},
        {"a lone minus", mm, "", "-", ""},
        {"full-width digits", mm, "", "１２", ""},
        {"twenty nines", mm, "", nines, ""},
        {"a date", date, "", "2026.12.3", "2026/12/3"},
        {"letters in a date", date, "", "特快专递信封", ""},
        {"a date with a letter", date, "", "2026-12-3", ""},
    };
    for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name(way)) + ": " + c.what);
            QLineEdit box;
            c.rule(&box);
            // Text set before the rule sees any user input stays as it is, even when it breaks the
            // rule.
            box.setText(c.before); // what the box held before: put there by the program
            box.show();
            box.activateWindow();
            box.setFocus();
            // Moving the cursor to the end without selecting makes an accepted paste append to the
            // old text.
            box.end(false);
            int edits = 0;
            QObject::connect(&box, &QLineEdit::textEdited, [&] { ++edits; });
            const int beepsBefore = beeps;
            put(&box, way, c.pasted);
            EXPECT_EQ(box.text(), c.after);
            // Exactly one of the two happens: one textEdited when the text is taken, or one beep
            // when it is refused.
            EXPECT_EQ(edits, c.after == c.before ? 0 : 1);
            EXPECT_EQ(beeps - beepsBefore, c.after == c.before ? 1 : 0);
        }
    }
    // Clears the hook so that later tests run without it.
    KeyRule::setBeeper(nullptr);
}

// A refused typed key is dropped without a sound; only a refused paste or drop beeps.
TEST(KeyRule, TypedKeysStillPassOneByOneAndRefusedOnesMakeNoSound)
{
    // This local counter hides the global one; the hook captures it by reference and is cleared
    // before the test returns.
    int beeps = 0;
    KeyRule::setBeeper([&] { ++beeps; });
    const struct {
        const char* what;
        std::function<void(QLineEdit*)> rule;
        const char* keys;
        const char* text;
    } cases[] = {
        {"digits to the limit", [](QLineEdit* b) { KeyRule::digits(b, 6); }, "10a00805", "100080"},
        {"minus anywhere while typing", [](QLineEdit* b) { KeyRule::millimetres(b); }, "--3", "--3"},
        {"one point", [](QLineEdit* b) { KeyRule::millimetres(b); }, "1.5.2x", "1.52"},
        {"digits after a stored text with two points",
         [](QLineEdit* b) {
             KeyRule::millimetres(b);
             b->setText(QStringLiteral("1.2."));
         },
         "3.", "1.2.3"},
        {"separators become slashes", [](QLineEdit* b) { KeyRule::dates(b); }, "2026.1:2a", "2026/1/2"},
    };
    // Typing filters key by key. In "10a00805" the a is dropped and the 5 goes past six digits.
    // Minus signs pass while typing, although a pasted "--3" is refused. A second point is
    // dropped, and a stored "1.2." still takes digits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit box;
        c.rule(&box);
        box.show();
        box.end(false);
        QTest::keyClicks(&box, QString::fromLatin1(c.keys));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(beeps, 0);
    }

    // Text an input method hands over passes character by character, as silently.
    QLineEdit box;
    KeyRule::digits(&box, 6);
    box.show();
    box.setFocus();
    QInputMethodEvent composed;
    // The committed "1二3" is filtered like typing: the Chinese digit is dropped and 13 remains.
    composed.setCommitString(QStringLiteral("1二3"));
    QApplication::sendEvent(&box, &composed);
    EXPECT_EQ(box.text(), QStringLiteral("13"));
    EXPECT_EQ(beeps, 0);

    // The same refused character pasted beeps once.
    put(&box, Way::CtrlV, QStringLiteral("二"));
    EXPECT_EQ(box.text(), QStringLiteral("13"));
    EXPECT_EQ(beeps, 1);
    KeyRule::setBeeper(nullptr);
}

// Text the program sets stays whole despite the digit rule, and a read-only box takes no paste.
TEST(KeyRule, ProgramTextsStayWholeAndALockedBoxTakesNothing)
{
    QLineEdit box;
    KeyRule::digits(&box, 6);
    box.setText(QStringLiteral("SW1A 1AA"));
    EXPECT_EQ(box.text(), QStringLiteral("SW1A 1AA"));
    box.setReadOnly(true);
    box.show();
    box.setFocus();
    put(&box, Way::CtrlV, QStringLiteral("1"));
    EXPECT_EQ(box.text(), QStringLiteral("SW1A 1AA"));
}

} // namespace


namespace {
// The date picker's box: letters pasted into it are refused, a date with dots becomes one with slashes.
TEST(KeyRule, TheDatePickersBoxRefusesPastedLetters)
{
    Calendar picker;
    picker.setText(QStringLiteral("2026/12/13")); // the host's date, through the Text property
    picker.show();
    // The date text box is found by its object name; the test stops if it is missing.
    auto* box = picker.findChild<QLineEdit*>(QStringLiteral("TxtDate"));
    ASSERT_TRUE(box);
    for (const char* bad : {"特快专递信封", "2026-1-1", "abc"}) {
        SCOPED_TRACE(bad);
        // Clicking and selecting all means each paste would replace the whole date; after each
        // refusal the Text property still holds the host's date.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        put(box, Way::CtrlV, QString::fromUtf8(bad));
        EXPECT_EQ(picker.text().toString(), QStringLiteral("2026/12/13"));
    }
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // An accepted dotted date replaces the selection and is shown with slashes.
    put(box, Way::CtrlV, QStringLiteral("2025.1.2"));
    EXPECT_EQ(box->text(), QStringLiteral("2025/1/2"));
}
} // namespace
