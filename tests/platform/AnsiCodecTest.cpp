#include <gtest/gtest.h>

#include "platform/AnsiCodec.h"

#include <QList>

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

// What GBK lacks becomes one "?" per character (never a NUL byte); a byte that starts no
// GBK character becomes one U+FFFD and the rest is read as usual.
TEST(AnsiCodec, UnencodableCharactersAndBadBytes)
{
    struct Encode {
        QString text;
        QByteArray gbk;
    };
    const QList<Encode> encode = {
        {QStringLiteral("😀"), "?"},
        {QStringLiteral("a😀b"), "a?b"},
        {QStringLiteral("ÄÖ"), "??"},              // not in GBK
        {QStringLiteral("张ü三"), "\xD5\xC5\xA8\xB9\xC8\xFD"}, // pinyin ü is
        {QString(QChar(0xD83D)) + QLatin1Char('x'), "?x"}, // a lone surrogate
    };
    for (const Encode& c : encode) {
        EXPECT_EQ(AnsiCodec::fromUnicode(c.text), c.gbk) << c.text.toStdString();
        EXPECT_FALSE(AnsiCodec::fromUnicode(c.text).contains('\0')) << c.text.toStdString();
    }

    struct Decode {
        QByteArray gbk;
        QString text;
    };
    const QChar bad(0xFFFD);
    const QList<Decode> decode = {
        {"ab\xFF" "cd", QStringLiteral("ab") + bad + QStringLiteral("cd")},
        {"\xD5\xC5\xFF\xC8\xFD", QStringLiteral("张") + bad + QStringLiteral("三")},
        {"ab\x81", QStringLiteral("ab") + bad},  // cut off after a lead byte
        {"\x81 a\xC8\xFD", QString(bad) + QStringLiteral(" a三")}, // a lead byte without a partner
    };
    for (const Decode& c : decode)
        EXPECT_EQ(AnsiCodec::toUnicode(c.gbk), c.text) << c.gbk.toHex().constData();
}
