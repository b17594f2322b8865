/*
 * Tests SheetReader::open on workbooks built with TestWorkbook and on binary fixture files. It
 * checks that cells come back as the text the user sees, that the active sheet is the one read,
 * and that bad or damaged files are refused with a message rather than a crash. The fixture's open
 * helper clears error before each call, so every message checked belongs to that one attempt.
 */
#include <gtest/gtest.h>

#include "TestWorkbook.h"

#include "platform/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
class SheetReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    std::unique_ptr<SheetReader> open(const QString& file)
    {
        error.clear();
        return SheetReader::open(file, &error);
    }
    QString error;
};

TEST_F(SheetReaderTest, CellsReadAsTheUserSeesThem)
{
    const QString file = path(QStringLiteral("cells.xlsx"));
    {
        TestWorkbook book(file);
        // The large numbers come back without an exponent, 0.1 + 0.2 comes back as 0.3 and true as
        // TRUE, and the digit strings keep their leading zeros.
        book.setRow(1, {30000, 13800138000.0, 1.5, -7, 0.1 + 0.2, true, QStringLiteral("010-62751234"),
                        QStringLiteral("030000")});
        // The rich-text runs are joined into one cell, and the formula cell reads as its stored
        // result 2.
        book.setRich(2, 1, {QStringLiteral("北京"), QStringLiteral("大学"), QStringLiteral("出版社")});
        book.setFormula(2, 2, QStringLiteral("=1+1"), 2);
        book.set(3, 1, QStringLiteral("甲"));
        book.set(3, 3, QStringLiteral("丙")); // B3 is left out of the file
        ASSERT_TRUE(book.close());
    }
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    const QStringList first = {"30000", "13800138000", "1.5", "-7", "0.3", "TRUE", "010-62751234", "030000"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->cellText(1, c + 1), first.at(c)) << "column " << c + 1;
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学出版社"));
    EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("2"));
    // A cell left out of the file, a row past the last one and a column past the last one all read
    // as a null QString.
    EXPECT_EQ(sheet->cellText(3, 2), QString());
    EXPECT_EQ(sheet->cellText(3, 3), QStringLiteral("丙"));
    EXPECT_EQ(sheet->cellText(4, 1), QString());
    EXPECT_EQ(sheet->cellText(1, 100), QString());
    // Three rows hold cells, and rowCount reports 3.
    EXPECT_EQ(sheet->rowCount(), 3);
}

TEST_F(SheetReaderTest, InlineStringsAndTheActiveSheet)
{
    const QString file = path(QStringLiteral("inline.xlsx"));
    {
        TestWorkbook book(file, true);
        book.addSheet(QStringLiteral("第一"));
        book.set(1, 1, QStringLiteral("不是这张"));
        book.addSheet(QStringLiteral("地址"));
        book.setRow(1, {QStringLiteral("单位"), QStringLiteral("姓名")});
        book.setRow(2, {QStringLiteral("邮局"), 100000});
        // The second sheet is made active, so the reader must open it and not the first sheet,
        // whose cell A1 differs.
        book.activate();
        ASSERT_TRUE(book.close());
    }
    const auto sheet = open(file);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("单位"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("邮局"));
    EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("100000"));
}

TEST_F(SheetReaderTest, OldBinaryWorkbookWithChineseText)
{
    // Made by tests/data/xls/make_addresses_xls.py.
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->rowCount(), 3);
    EXPECT_EQ(sheet->cellText(1, 7), QStringLiteral("城市"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学"));
    EXPECT_EQ(sheet->cellText(2, 4), QStringLiteral("13800138000"));
    EXPECT_EQ(sheet->cellText(2, 6), QStringLiteral("海淀区颐和园路5号"));
    // Leading and trailing spaces in a text cell are kept.
    EXPECT_EQ(sheet->cellText(3, 1), QStringLiteral("  上海图书馆 "));
    EXPECT_EQ(sheet->cellText(3, 3), QString());
    EXPECT_EQ(sheet->cellText(3, 5), QStringLiteral("30000"));
}

TEST_F(SheetReaderTest, OldBinaryWorkbookOpensOnItsActiveSheet)
{
    // Two sheets, the second active; the workbook stream sits in the compound file's mini stream.
    const auto sheet = open(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/two_sheets.xls"));
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("单位"));
    EXPECT_EQ(sheet->cellText(2, 1), QStringLiteral("北京大学"));
    EXPECT_EQ(sheet->rowCount(), 2);
}

TEST_F(SheetReaderTest, FilesThatAreNoWorkbookAreRefusedWithAMessage)
{
    const QString good = path(QStringLiteral("good.xlsx"));
    {
        TestWorkbook book(good);
        for (int r = 1; r <= 200; ++r)
            book.setRow(r, {QStringLiteral("单位%1").arg(r), r});
        ASSERT_TRUE(book.close());
    }
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QByteArray xls = [] {
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/addresses.xls"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(xls.isEmpty());
    // Each bad file must give the message expected for its kind and must also name the file.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"text.xlsx", QByteArrayLiteral("单位,姓名\n"), "不是Excel工作簿"},
        {"empty.xls", QByteArray(), "不是Excel工作簿"},
        {"cut.xlsx", bytes.left(bytes.size() / 2), "损坏"},
        {"zip.xlsx", QByteArrayLiteral("PK\x03\x04") + QByteArray(300, 'x'), "损坏"},
        {"cut.xls", xls.left(1200), "损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_FALSE(open(file));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
    }
    // Damage anywhere in an old binary workbook gives a sheet or a message, never a crash.
    for (const char* fixture : {"addresses.xls", "two_sheets.xls"}) {
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/xls/") + QString::fromLatin1(fixture));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        // One byte in every 11 is flipped in turn by XOR with 0xA5, one byte per pass, so the
        // damage reaches every part of each fixture.
        for (qsizetype at = 0; at < whole.size(); at += 11) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged.at(at) ^ 0xA5);
            const QString file = path(QStringLiteral("damaged.xls"));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            // A damaged file may still open. Only a refusal has to come with a message.
            if (!open(file))
                EXPECT_FALSE(error.isEmpty());
        }
    }
    // A file that does not exist is refused with its own message.
    EXPECT_FALSE(open(path(QStringLiteral("missing.xlsx"))));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开"))) << error.toStdString();
}
} // namespace
