#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "UserInput.h"
#include "controls/FlatButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <functional>

// The helpers the window tests press and type with: they refuse what a user cannot reach.
namespace {
struct Window {
    Window()
    {
        host.resize(400, 200);
        button = FlatButton::create(&host, "ctBtnOK", QStringLiteral("确定"));
        button->setGeometry(10, 10, 80, 25);
        check = new QCheckBox(QStringLiteral("打印"), &host);
        check->setGeometry(10, 50, 300, 20); // far wider than its box and caption
        box = new QLineEdit(&host);
        box->setGeometry(10, 80, 120, 22);
        combo = new QComboBox(&host);
        combo->setEditable(true);
        combo->setGeometry(10, 110, 120, 22);
    }
    QWidget host;
    FlatButton* button = nullptr;
    QCheckBox* check = nullptr;
    QLineEdit* box = nullptr;
    QComboBox* combo = nullptr;
};
} // namespace

TEST(UserInput, RefusesWhatAUserCannotReach)
{
    Window w;
    QSignalSpy clicks(w.button, &FlatButton::Click);
    EXPECT_NONFATAL_FAILURE(click(w.button), "is not visible");

    w.host.show();
    w.button->setEnabled(false);
    EXPECT_NONFATAL_FAILURE(click(w.button), "is disabled");
    EXPECT_EQ(clicks.count(), 0);

    w.box->setReadOnly(true);
    EXPECT_NONFATAL_FAILURE(typeInto(w.box, QStringLiteral("1")), "is read-only");
    w.box->hide();
    EXPECT_NONFATAL_FAILURE(pressKey(w.box, Qt::Key_Return), "is not visible");
    EXPECT_NONFATAL_FAILURE(click(nullptr), "no widget");
}

// Each helper, asked for what the widget already shows, still fails when a user cannot reach it.
TEST(UserInput, RefusesAHiddenOrDisabledWidgetWhateverItsState)
{
    Window w;
    auto* tabs = new QTabBar(&w.host);
    tabs->addTab(QStringLiteral("信封"));
    tabs->addTab(QStringLiteral("数据"));
    tabs->setGeometry(150, 10, 200, 25);
    tabs->setCurrentIndex(1);
    w.check->setChecked(true);
    w.combo->addItems({QStringLiteral("C4"), QStringLiteral("C5")});
    w.combo->setCurrentIndex(1);
    w.host.show();
    const struct {
        const char* what;
        QWidget* widget;
        std::function<bool()> use;
    } helpers[] = {
        {"tick, already ticked", w.check, [&] { return tick(w.check, true); }},
        {"tick, to clear", w.check, [&] { return tick(w.check, false); }},
        {"click", w.button, [&] { return click(w.button); }},
        {"typeInto, the text it holds", w.box, [&] { return typeInto(w.box, QString()); }},
        {"pressKey", w.box, [&] { return pressKey(w.box, Qt::Key_End); }},
        {"choose, the current entry", w.combo, [&] { return choose(w.combo, 1); }},
        {"typeInto a combo box", w.combo, [&] { return typeInto(w.combo, QStringLiteral("C5")); }},
        {"clickTab, the current tab", tabs, [&] { return clickTab(tabs, 1); }},
    };
    const struct {
        const char* what;
        const char* failure;
        std::function<void(QWidget*, bool)> make;
    } states[] = {
        {"hidden", "is not visible", [](QWidget* x, bool on) { x->setVisible(!on); }},
        {"disabled", "is disabled", [](QWidget* x, bool on) { x->setEnabled(!on); }},
        {"in a disabled window", "is disabled", [&](QWidget*, bool on) { w.host.setEnabled(!on); }},
    };
    for (const auto& state : states) {
        for (const auto& h : helpers) {
            SCOPED_TRACE(std::string(h.what) + ", " + state.what);
            state.make(h.widget, true);
            bool used = true;
            EXPECT_NONFATAL_FAILURE(used = h.use(), state.failure);
            EXPECT_FALSE(used);
            state.make(h.widget, false);
        }
    }
    EXPECT_TRUE(w.check->isChecked());
    EXPECT_EQ(w.combo->currentIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST(UserInput, ClicksReachTheControl)
{
    Window w;
    w.host.show();
    QSignalSpy clicks(w.button, &FlatButton::Click);
    EXPECT_TRUE(click(w.button));
    EXPECT_EQ(clicks.count(), 1);
    // The middle of a wide check box is past its caption: the click goes to the box.
    EXPECT_TRUE(click(w.check));
    EXPECT_TRUE(w.check->isChecked());
    EXPECT_TRUE(tick(w.check, true)); // already so: no click
    EXPECT_TRUE(w.check->isChecked());

    // An entry is chosen from the open list, the current one too.
    w.combo->addItems({QStringLiteral("C4"), QStringLiteral("C5"), QStringLiteral("DL")});
    QSignalSpy activated(w.combo, &QComboBox::activated);
    EXPECT_TRUE(choose(w.combo, 2));
    EXPECT_TRUE(choose(w.combo, 2));
    EXPECT_EQ(w.combo->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_NONFATAL_FAILURE(choose(w.combo, 3), "has no entry 3");
}

TEST(UserInput, TypingKeepsTheBoxRules)
{
    Window w;
    w.host.show();
    w.box->setText(QStringLiteral("old")); // a text the program put there, for typing to replace
    w.box->setMaxLength(6);
    QSignalSpy edited(w.box, &QLineEdit::textEdited);
    struct Case {
        const char* name;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"replaces what the box held", QStringLiteral("100"), QStringLiteral("100")},
        {"stops at the length limit", QStringLiteral("12345678"), QStringLiteral("123456")},
        {"types Chinese text", QStringLiteral("北京市海淀区"), QStringLiteral("北京市海淀区")},
        {"an empty text clears", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(typeInto(w.box, c.typed));
        EXPECT_EQ(w.box->text(), c.expected);
    }
    EXPECT_GT(edited.count(), 0);

    // A validator refuses the keys it does not accept.
    w.box->setValidator(new QIntValidator(0, 999, w.box));
    EXPECT_TRUE(typeInto(w.box, QStringLiteral("4a2")));
    EXPECT_EQ(w.box->text(), QStringLiteral("42"));

    // An editable combo box is typed into through its line edit.
    EXPECT_TRUE(typeInto(w.combo, QStringLiteral("C5")));
    EXPECT_EQ(w.combo->currentText(), QStringLiteral("C5"));
}
