#include "UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

namespace {
QString nameOf(const QWidget* w)
{
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className())
           + (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

bool reachable(QWidget* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << what << ": no widget";
        return false;
    }
    if (!w->isVisible()) {
        ADD_FAILURE() << what << ": " << nameOf(w).toStdString() << " is not visible";
        return false;
    }
    if (!w->isEnabled()) {
        ADD_FAILURE() << what << ": " << nameOf(w).toStdString() << " is disabled";
        return false;
    }
    return true;
}

// Where a user puts the pointer: on the box of a check box or radio button, whose label may
// end well before the middle of a wide widget.
QPoint target(QWidget* w)
{
    QStyle::SubElement box;
    if (qobject_cast<QCheckBox*>(w))
        box = QStyle::SE_CheckBoxIndicator;
    else if (qobject_cast<QRadioButton*>(w))
        box = QStyle::SE_RadioButtonIndicator;
    else
        return w->rect().center();
    QStyleOptionButton option;
    option.initFrom(w);
    option.text = static_cast<QAbstractButton*>(w)->text();
    const QRect r = w->style()->subElementRect(box, &option, w);
    return r.isValid() ? r.center() : w->rect().center();
}
} // namespace

bool click(QWidget* widget)
{
    if (!reachable(widget, "click"))
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, target(widget));
    return true;
}

bool tick(QAbstractButton* box, bool checked)
{
    // A box a user cannot reach fails even when it already shows what is wanted.
    if (!reachable(box, "tick"))
        return false;
    if (box->isChecked() == checked)
        return true;
    if (!click(box))
        return false;
    if (box->isChecked() != checked) {
        ADD_FAILURE() << "tick: " << nameOf(box).toStdString() << " did not change";
        return false;
    }
    return true;
}

bool typeInto(QWidget* box, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        box = combo->lineEdit();
    if (!reachable(box, "typeInto"))
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(box); line && line->isReadOnly()) {
        ADD_FAILURE() << "typeInto: " << nameOf(box).toStdString() << " is read-only";
        return false;
    }
    // Into the box as Tab goes there: a click may act on its own (some windows empty the other
    // boxes on one), which a test of typing must not depend on.
    if (!box->hasFocus())
        box->setFocus(Qt::TabFocusReason);
    // End, then Shift+Home: every box takes these (Ctrl+A is a key some boxes refuse).
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
            continue;
        }
        // A key whose text is the character, as an input method hands it over.
        QString one(c);
        if (c.isHighSurrogate() && i + 1 < text.size())
            one += text.at(++i);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, one, Qt::NoModifier);
    }
    return true;
}

bool choose(QComboBox* combo, int index)
{
    if (!reachable(combo, "choose"))
        return false;
    if (index < 0 || index >= combo->count()) {
        ADD_FAILURE() << "choose: " << nameOf(combo).toStdString() << " has no entry " << index;
        return false;
    }
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    if (!list->isVisible()) {
        ADD_FAILURE() << "choose: the list of " << nameOf(combo).toStdString() << " did not open";
        return false;
    }
    const QModelIndex entry = list->model()->index(index, combo->modelColumn(), list->rootIndex());
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(entry).center());
    if (list->isVisible()) {
        combo->hidePopup();
        ADD_FAILURE() << "choose: the click left the list of " << nameOf(combo).toStdString() << " open";
        return false;
    }
    return true;
}

bool clickTab(QTabBar* tabs, int index)
{
    if (!reachable(tabs, "clickTab"))
        return false;
    if (index < 0 || index >= tabs->count() || !tabs->isTabVisible(index) || !tabs->isTabEnabled(index)) {
        ADD_FAILURE() << "clickTab: " << nameOf(tabs).toStdString() << " shows no tab " << index << " to click";
        return false;
    }
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    return true;
}

bool pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!reachable(widget, "pressKey"))
        return false;
    QTest::keyClick(widget, key, modifiers);
    return true;
}
