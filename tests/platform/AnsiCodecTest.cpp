#include <gtest/gtest.h>

#include "platform/AnsiCodec.h"

TEST(AnsiCodec, RoundTripsChineseThroughGbkBytes)
{
    const QString text = QStringLiteral("宋体abc");
    const QByteArray gbk = AnsiCodec::fromUnicode(text);
    EXPECT_EQ(gbk, QByteArray("\xCB\xCE\xCC\xE5" "abc"));
    EXPECT_EQ(AnsiCodec::toUnicode(gbk), text);
}

TEST(AnsiCodec, TruncateNeverSplitsADoubleByteCharacter)
{
    const QByteArray gbk = AnsiCodec::fromUnicode(QStringLiteral("a宋体"));
    EXPECT_EQ(AnsiCodec::truncate(gbk, 2), QByteArray("a"));
    EXPECT_EQ(AnsiCodec::truncate(gbk, 3), QByteArray("a\xCB\xCE"));
    EXPECT_EQ(AnsiCodec::truncate(gbk, 100), gbk);
}
