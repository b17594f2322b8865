/*
 * Checks that aborting a job on QtPrinterBackend leaves no output. A PDF job aborted after
 * starting its second page must leave its folder without any file. A job sent to the CUPS test
 * queue and then aborted must not be printed, but must stay listed in the queue. Each test draws
 * text and starts a new page before calling abort, so pages are already under way when the abort
 * happens.
 */
#include <gtest/gtest.h>

#include "RunProgram.h"

#include "printing/AppPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(PrintJobAbort, AnAbortedPdfLeavesNoFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    QtPrinterBackend backend;
    backend.setPdfFile(pdf);
    QString error;
    auto job = backend.begin(AppPrinter::PdfPrinterName(), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                                        QMarginsF()),
                             nullptr, &error);
    ASSERT_TRUE(job) << qPrintable(error);
    job->setFont(QStringLiteral("宋体"), 9, false, false);
    job->drawText(1440, 1440, QStringLiteral("第一页"));
    job->drawRect(1440, 1440, 2880, 2880);
    ASSERT_TRUE(job->newPage());
    job->abort();
    // The job is destroyed after abort, so the check below also covers whatever the job's
    // destructor writes or removes.
    job.reset();
    // Hidden files are listed too, so no temporary file may be left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Runs against the CUPS queue of tests/printing/cups/run.sh; skipped without it.
TEST(CupsQueue, AnAbortedJobIsHeldAndNothingPrinted)
{
    const QString queue = qEnvironmentVariable("ENVPRINT_CUPS_QUEUE");
    const QString output = qEnvironmentVariable("ENVPRINT_CUPS_OUTPUT");
    if (queue.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "no CUPS queue (tests/printing/cups/run.sh sets one up)";
    QFile::remove(output);
    QtPrinterBackend backend;
    QString error;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    auto job = backend.begin(queue, layout, nullptr, &error);
    ASSERT_TRUE(job) << qPrintable(error);
    job->setFont(QStringLiteral("宋体"), 9, false, false);
    job->drawText(1440, 1440, QStringLiteral("第一页"));
    ASSERT_TRUE(job->newPage());
    job->drawText(1440, 1440, QStringLiteral("第二页"));
    job->abort();
    job.reset();

    // The pause gives the queue time to pass on anything it received before the output file is
    // checked.
    QThread::msleep(3000);
    EXPECT_FALSE(QFileInfo(output).size() > 0) << "the aborted job was printed";
    const QString held = runProgram(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    EXPECT_TRUE(held.contains(queue)) << "no job waits in the queue: " << qPrintable(held);
    // Cancelling all jobs on the queue leaves it empty for the next run.
    runProgram(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
}

} // namespace
