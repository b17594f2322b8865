// excel_exchange [N]
// Exports a book of N addresses (10000 unless given) to an .xlsx through the main window's
// export command, then imports that workbook back into the book (answered "Yes": appended)
// through the import command, and reports the time of each; both should stay under 1 s.
//
// excel_exchange goals
// Imports, each in a process of its own so that its peak memory (VmHWM) is its own:
//   100,000 addresses                        under 1.5 s and 150 MB
//   1,048,576 rows (the most a sheet has)    under 500 MB
//   a 4 GB zip bomb (a few MB on disk)       refused under 3 s and 200 MB
//   the bomb with a directory that lies      refused under 3 s and 200 MB
//   20,000 rows with a cell in column XFD    read under 3 s and 200 MB
//   a 192 MB .xls of 48 million shared strings   refused for memory under 6 s and 500 MB
//   the workbooks of LargeWorkbook::all (a 60 MB shared string, 512 MB of empty ones,
//   comments of 15 MB, 100,000 missing parts, a 1.9 GB sheet, 65,535 number formats in an
//   .xlsx or an .xls, a 60 MB format code or workbook attribute...): each refused or its one
//   address read under 3 s, in 200 MB, those refused for memory in 250 MB (the budget of
//   190 MB and the program), and never more than 0.2 s without a progress call while the
//   sheet is read; 1,048,573 rows below a blank row with a row going back at the end within
//   20 % of the time and peak of the same sheet without it (the fastest of five imports of each)
// Each row also gives that longest pause, from a second reading of the file as the import asks
// for it, after the import.
//
// excel_exchange import FILE
// One import into an empty book; prints "seconds peak-MB rows longest-pause message".
// excel_exchange write N FILE
// Writes N addresses into a workbook, as the export does.
#include "windows/ExcelExchange.h"

#include "XlsBuilder.h"
#include "ZipBuilder.h"

#include "platform/Dialogs.h"
#include "shell/AddressExchange.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "workbook/SheetReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
// The process's peak resident memory in MB.
double peakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

QStringList address(int i)
{
    return {QStringLiteral("上海市精密机械制造有限公司%1").arg(i % 977), QStringLiteral("欧阳志强"),
            QStringLiteral("总经理"), QStringLiteral("021-6%1").arg(1000000 + i),
            QStringLiteral("%1").arg(10000 + i % 899999, 6, 10, QLatin1Char('0')),
            QStringLiteral("上海市建国门外大街%1号%2室").arg(i % 999).arg(101 + i % 2000), QStringLiteral("上海")};
}

// The longest the reading of file, as the import asks for its sheet, goes without a progress
// call (when the window is drawn and Esc looked at), from the start to the end, in seconds.
double longestPause(const QString& file)
{
    SheetRequest request;
    request.columnCount = AddressExchange::ColumnCount;
    request.stopColumns = 6;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    request.progress = [&](int) {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        return true;
    };
    clock.start();
    QString error;
    const std::unique_ptr<SheetReader> sheet = SheetReader::open(file, request, &error);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e9;
}

int importOne(const QString& file)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);
    QTemporaryDir dir;
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(dir.filePath(QStringLiteral("post.mdb")));
    QProgressBar bar;
    dialogs->fileAnswers << file;
    dialogs->messageAnswers = {MsgBox::OK};
    QElapsedTimer timer;
    timer.start();
    ExcelExchange::excelInput(nullptr, &bar);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 rows = m.DbConn->scalar(QStringLiteral("SELECT COUNT(*) FROM post")).toLongLong();
    const double peak = peakMB();
    const ScriptedDialogs::Shown* last = dialogs->lastMessage();
    std::printf("%.3f %.0f %lld %.3f %s\n", seconds, peak, static_cast<long long>(rows), longestPause(file),
                last ? qPrintable(last->text.section(QLatin1Char('\n'), -1)) : "-");
    return 0;
}

bool writeBook(const QString& file, int rows)
{
    QList<QStringList> book;
    book.reserve(rows);
    for (int i = 0; i < rows; ++i)
        book << address(i);
    QString error;
    if (!AddressExchange::writeWorkbook(file, book, &error)) {
        std::printf("cannot write %s: %s\n", qPrintable(file), qPrintable(error));
        return false;
    }
    return true;
}

QByteArray bomb(bool lying)
{
    ZipBuilder zip = ZipBuilder::workbook(QByteArray());
    zip.entries.removeLast();
    ZipBuilder::Entry& sheet = zip.addRepeated(QStringLiteral("xl/worksheets/sheet1.xml"),
                                               "<worksheet><sheetData><row r=\"1\">", QByteArray(1000000, ' '), 4000,
                                               "</row></sheetData></worksheet>");
    if (lying)
        sheet.size = 200000;
    return zip.bytes();
}

QByteArray lastColumn()
{
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r) {
        const QStringList a = address(r);
        rows += QStringLiteral("<row r=\"%1\">").arg(r).toUtf8();
        for (int c = 0; c < 7; ++c)
            rows += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                        .arg(QChar(u'A' + c))
                        .arg(r)
                        .arg(a.at(c))
                        .toUtf8();
        rows += QStringLiteral("<c r=\"XFD%1\"><v>%1</v></c></row>").arg(r).toUtf8();
    }
    return ZipBuilder::workbook(rows).bytes();
}

// A 192 MB .xls: 48 million one-letter shared strings and a sheet of 60,000 rows of seven cells
// that show some of them, in a compound file of 4096-byte sectors.
QByteArray manyStringsXls()
{
    constexpr quint32 Strings = 48000000, Rows = 60000;
    XlsBuilder xls;
    QByteArray piece;
    XlsBuilder::put32(piece, Strings);
    XlsBuilder::put32(piece, Strings);
    quint16 type = 0x00FC; // SST, then CONTINUE
    for (quint32 i = 0; i < Strings; ++i) {
        if (piece.size() + 4 > 8224) {
            xls.globals += XlsBuilder::record(type, piece);
            piece.clear();
            type = 0x003C;
        }
        XlsBuilder::put16(piece, 1);
        piece.append('\0').append(char('A' + i % 26));
    }
    xls.globals += XlsBuilder::record(type, piece);
    for (quint32 r = 0; r < Rows; ++r)
        for (quint32 c = 0; c < 7; ++c) {
            QByteArray cell;
            for (quint32 v : {r, c, 15u})
                XlsBuilder::put16(cell, v);
            XlsBuilder::put32(cell, (r * 7 + c) * 97 % Strings);
            xls.sheet += XlsBuilder::record(0x00FD, cell); // LABELSST
        }
    return xls.bytes();
}

int goals(const QString& self)
{
    QTemporaryDir dir;
    struct Case {
        QString name;
        QString file;
        double seconds;
        double megabytes;
        qint64 rows; // 0: refused
        QString says; // the last line of the last message, or a part of it
        double pause = 1e9; // the longest the reading may go without a progress call
    };
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    std::printf("writing the workbooks...\n");
    std::fflush(stdout);
    if (!writeBook(path("100k.xlsx"), 100000) || !writeBook(path("1m.xlsx"), 1048575))
        return 1;
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!put("bomb.xlsx", bomb(false)) || !put("lying.xlsx", bomb(true)) || !put("xfd.xlsx", lastColumn())
        || !put("strings.xls", manyStringsXls()))
        return 1;
    const QString done = QStringLiteral("数据已经全部导入");
    const QString damaged = QStringLiteral("无法读取");
    const QString memory = QStringLiteral("内存不足");
    QList<Case> cases = {
        {QStringLiteral("100,000 addresses"), path("100k.xlsx"), 1.5, 150, 100001, done},
        {QStringLiteral("1,048,576 rows"), path("1m.xlsx"), 1e9, 500, 1048576, done},
        {QStringLiteral("4 GB zip bomb"), path("bomb.xlsx"), 3, 200, 0, damaged},
        {QStringLiteral("zip bomb, directory lies"), path("lying.xlsx"), 3, 200, 0, damaged},
        {QStringLiteral("20,000 rows, a cell in XFD"), path("xfd.xlsx"), 3, 200, 20000, done},
        {QStringLiteral("192 MB .xls, 48 M strings"), path("strings.xls"), 6, 500, 0, memory},
    };
    int n = 0;
    for (const LargeWorkbook& large : LargeWorkbook::all()) {
        const QString file = dir.filePath(QStringLiteral("large%1").arg(++n) + large.suffix());
        if (!large.write(file))
            return 1;
        const bool read = large.outcome == LargeWorkbook::Outcome::Imported;
        const bool tooLarge = large.outcome == LargeWorkbook::Outcome::TooLarge;
        cases.append({QString::fromUtf8(large.name), file, 3, tooLarge ? 250.0 : 200.0, read ? large.addresses : 0,
                      read       ? done
                      : tooLarge ? memory
                                 : damaged,
                      0.2});
    }
    const auto run = [&](const QString& file) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(self, {QStringLiteral("import"), file});
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    };
    bool all = true;
    QMap<QString, QString> files; // name -> file
    for (const Case& c : cases) {
        files[c.name] = c.file;
        const QStringList out = run(c.file);
        const double seconds = out.value(0).toDouble();
        const double mb = out.value(1).toDouble();
        const qint64 rows = out.value(2).toLongLong();
        const double pause = out.value(3).toDouble();
        const QString said = out.mid(4).join(QLatin1Char(' '));
        const bool ok = out.size() >= 5 && seconds < c.seconds && mb < c.megabytes && rows == c.rows && pause < c.pause
                        && said.contains(c.says);
        all = all && ok;
        std::printf("%-66s %7.3f s %6.0f MB peak %8lld rows %6.3f s pause  %s  [%s]\n", qPrintable(c.name), seconds, mb,
                    static_cast<long long>(rows), pause, ok ? "PASS" : "FAIL", qPrintable(said.left(40)));
    }
    // A row going back below the first blank row costs no more than the scan to the end: the
    // sheet with it within 20 % of the sheet without it, the fastest of five imports each, taken
    // in turns so that the load of the machine falls on both alike.
    const QString back = files.value(QStringLiteral("1,048,573 rows below a blank row, then a row going back"));
    const QString inOrder = files.value(QStringLiteral("1,048,573 rows below a blank row"));
    if (!back.isEmpty() && !inOrder.isEmpty()) {
        double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}}; // back, in order: seconds, MB
        for (int round = 0; round < 5; ++round)
            for (int k = 0; k < 2; ++k) {
                const QStringList out = run(k == 0 ? back : inOrder);
                best[k][0] = std::min(best[k][0], out.value(0).toDouble());
                best[k][1] = std::min(best[k][1], out.value(1).toDouble());
            }
        const bool ok = best[0][0] <= 1.2 * best[1][0] && best[0][1] <= 1.2 * best[1][1];
        all = all && ok;
        std::printf("%-66s %7.2f x time %6.2f x peak  %s\n", "a row going back below the blank row, to none",
                    best[0][0] / best[1][0], best[0][1] / best[1][1], ok ? "PASS" : "FAIL");
    }
    std::printf("%s\n", all ? "PASS (all goals)" : "FAIL");
    return all ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("import") && argc > 2)
        return importOne(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("write") && argc > 3)
        return writeBook(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2])) ? 0 : 1;
    if (mode == QLatin1String("goals"))
        return goals(QCoreApplication::applicationFilePath());

    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);

    QTemporaryDir dir;
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(dir.filePath(QStringLiteral("post.mdb")));
    {
        Database::Transaction tx(*m.DbConn);
        for (int i = 0; i < n; ++i) {
            const QStringList a = address(i);
            m.DbConn->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, "
                                          "post_addr, post_city) VALUES (?,?,?,?,?,?,?)"),
                           {a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), a.at(6)});
        }
        tx.commit();
    }
    QProgressBar bar;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));

    QElapsedTimer timer;
    dialogs->fileAnswers << file;
    timer.start();
    ExcelExchange::excelOutput(nullptr, &bar);
    const double exported = timer.nsecsElapsed() / 1e9;

    dialogs->fileAnswers << file;
    dialogs->messageAnswers = {MsgBox::OK, MsgBox::Yes};
    timer.restart();
    const bool imported = ExcelExchange::excelInput(nullptr, &bar);
    const double importTime = timer.nsecsElapsed() / 1e9;

    const qint64 rows = m.DbConn->scalar(QStringLiteral("SELECT COUNT(*) FROM post")).toLongLong();
    std::printf("export %d addresses: %.3f s (%lld bytes)\n", n, exported,
                static_cast<long long>(QFileInfo(file).size()));
    std::printf("import %d addresses: %.3f s, book now %lld rows\n", n, importTime, static_cast<long long>(rows));
    std::printf("peak memory of the process: %.0f MB\n", peakMB());
    for (const auto& s : dialogs->shown)
        if (s.kind == QLatin1String("message"))
            std::printf("  %s: %s\n", qPrintable(s.title), qPrintable(s.text.section(QLatin1Char('\n'), 0, 0)));
    // With the start cell in row 1 the header row comes in as an address too.
    const bool ok = imported && rows >= 2LL * n && rows <= 2LL * n + 1 && exported < 1.0 && importTime < 1.0;
    std::printf("%s\n", ok ? "PASS (both under 1 s)" : "FAIL");
    return ok ? 0 : 1;
}
