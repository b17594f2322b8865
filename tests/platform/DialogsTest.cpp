#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

TEST(ScriptedDialogs, RecordsMessagesAndAnswersFromTheQueue)
{
    ScriptedDialogs d;
    d.messageAnswers = {MsgBox::No};
    EXPECT_EQ(d.message(nullptr, "是否打印全部记录?", MsgBox::OKCancel | MsgBox::Exclamation, "提示"), MsgBox::No);
    EXPECT_EQ(d.message(nullptr, "程序已经运行!!!", MsgBox::Exclamation, "提醒"), MsgBox::OK);
    EXPECT_EQ(d.message(nullptr, "q", MsgBox::YesNo), MsgBox::Yes);
    ASSERT_EQ(d.messageCount(), 3);
    EXPECT_EQ(d.shown[1].text, QStringLiteral("程序已经运行!!!"));
    EXPECT_EQ(d.shown[1].title, QStringLiteral("提醒"));
    EXPECT_EQ(d.shown[0].icon(), int(MsgBox::Exclamation));
    EXPECT_EQ(d.shown[0].buttons(), int(MsgBox::OKCancel));
    EXPECT_FALSE(d.input(nullptr, "p", "t").has_value());
    EXPECT_EQ(d.openFile(nullptr, "t", "", "a|*.a"), QString());
}

TEST(Dialogs, ConvertsFiltersToQtForm)
{
    EXPECT_EQ(Dialogs::qtFilter(QStringLiteral("函印坊数据库 (*.mdb)|*.mdb|All Files (*.*)|*.*")),
              QStringLiteral("函印坊数据库 (*.mdb);;All Files (*)"));
    EXPECT_EQ(Dialogs::qtFilter(QString()), QString());
}

// A Yes/No question whose both answers act: with EscapeCancels, Esc and the close box answer
// Cancel and the box still shows only its two buttons; without it Esc answers No.
TEST(QtDialogs, EscapeAndCloseCancelAYesNoQuestionOnlyWhenAsked)
{
    const struct {
        int flags;
        bool escape; // else the close box
        int answer;
    } cases[] = {
        {MsgBox::EscapeCancels, true, MsgBox::Cancel},
        {MsgBox::EscapeCancels, false, MsgBox::Cancel},
        {0, true, MsgBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags ? (c.escape ? "Esc" : "close") : "Esc without the flag");
        QtDialogs dialogs;
        int visibleButtons = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            visibleButtons = 0;
            for (QAbstractButton* b : box->buttons())
                visibleButtons += b->isVisibleTo(box) ? 1 : 0;
            if (c.escape) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            } else {
                box->close();
            }
        });
        EXPECT_EQ(dialogs.message(nullptr, QStringLiteral("追加?"), MsgBox::YesNo | c.flags, QStringLiteral("重要提示")),
                  c.answer);
        EXPECT_EQ(visibleButtons, 2);
    }
}
