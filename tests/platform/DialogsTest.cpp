#include <gtest/gtest.h>

#include "platform/Dialogs.h"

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
