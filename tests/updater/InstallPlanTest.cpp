/*
 * Tests InstallPlan, which installs a staged release from update-files/ into a program folder and
 * mends the folder on the next start after a crash. prepare lays out the old release, a 6.05
 * option.ini and the new release under update-files/. stagedItems lists the staged files with
 * SHA-256 digests, and state classifies the folder as old, new or mixed. To simulate a crash,
 * installKilledAt reruns this test binary filtered to the disabled child test, passing the folder
 * and a step name through the environment. The child's step hook SIGKILLs the process at that
 * step, and the parent then calls recover and checks the outcome.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "platform/InstallPlan.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

// The release in the program folder before and after: two replaced files and one new one.
const QList<QPair<QString, QByteArray>> OldRelease = {
    {QStringLiteral("envprint.bin"), "\x7f" "ELF old program"},
    {QStringLiteral("sub/lib.so"), "old library"},
};
// state() relies on this order: index 0 is envprint.bin, 1 is sub/lib.so and 2 is the added file.
const QList<QPair<QString, QByteArray>> NewRelease = {
    {QStringLiteral("envprint.bin"), "\x7f" "ELF new program, a little longer"},
    {QStringLiteral("sub/lib.so"), "new library"},
    {QStringLiteral("added/readme.txt"), "a new file"},
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields "<missing>" instead of empty bytes, so it never matches
    // any release content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates parent folders such as sub/ and added/ first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The ASSERTs return only from this helper, so the calling test carries on after a failed
    // write.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QList<InstallPlan::Item> stagedItems(const QString& folder)
{
    QList<InstallPlan::Item> items;
    for (const auto& f : NewRelease) {
        const QByteArray bytes = readFile(QDir(folder).filePath(QStringLiteral("update-files/") + f.first));
        // The digest is of the staged bytes at call time, so a later change to a staged file no
        // longer matches its listed digest.
        items.append({f.first, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)});
    }
    return items;
}

// A program folder with the old release installed and the new one staged.
void prepare(const QString& folder)
{
    for (const auto& f : OldRelease)
        writeFile(QDir(folder).filePath(f.first), f.second);
    ::chmod(QFile::encodeName(QDir(folder).filePath(QStringLiteral("envprint.bin"))).constData(), 0750);
    // ver=6.05 here; installing "6.06" has to leave ver=6.06, which state() requires for "new".
    writeFile(QDir(folder).filePath(QStringLiteral("option.ini")), "[version]\r\nver=6.05\r\n");
    for (const auto& f : NewRelease)
        writeFile(QDir(folder).filePath(QStringLiteral("update-files/") + f.first), f.second);
}

QString state(const QString& folder)
{
    const QDir dir(folder);
    // "old" needs the old bytes, no added file and ver=6.05; "new" needs all three new files and
    // ver=6.06; anything else, such as a new envprint.bin beside the old lib.so, is "mixed".
    const bool isOld = readFile(dir.filePath(QStringLiteral("envprint.bin"))) == OldRelease[0].second
        && readFile(dir.filePath(QStringLiteral("sub/lib.so"))) == OldRelease[1].second
        && !QFileInfo::exists(dir.filePath(QStringLiteral("added/readme.txt")))
        && readFile(dir.filePath(QStringLiteral("option.ini"))).contains("ver=6.05");
    const bool isNew = readFile(dir.filePath(QStringLiteral("envprint.bin"))) == NewRelease[0].second
        && readFile(dir.filePath(QStringLiteral("sub/lib.so"))) == NewRelease[1].second
        && readFile(dir.filePath(QStringLiteral("added/readme.txt"))) == NewRelease[2].second
        && readFile(dir.filePath(QStringLiteral("option.ini"))).contains("ver=6.06");
    return isOld ? QStringLiteral("old") : isNew ? QStringLiteral("new") : QStringLiteral("mixed");
}

bool stagingEmpty(const QString& folder)
{
    // Hidden entries count, so a leftover .install-plan keeps the staging folder non-empty.
    return QDir(QDir(folder).filePath(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Runs the install in a child process that is killed (SIGKILL) when it reaches `step`.
bool installKilledAt(const QString& folder, const QString& step)
{
    // The child is this same executable, selected to the disabled child test; SIGKILL shows up as
    // CrashExit.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALL_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("INSTALL_CHILD_STEP"), step);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InstallPlanChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    // A normal exit means the step was never reached; that, or no finish within 30 s, is a
    // failure, and the child's merged output is attached.
    const bool killed = child.waitForFinished(30000) && child.exitStatus() == QProcess::CrashExit;
    if (!killed)
        ADD_FAILURE() << child.readAll().toStdString();
    return killed;
}

// The child's side: run only inside installKilledAt.
TEST(InstallPlanChild, DISABLED_InstallsAndDiesAtAStep)
{
    const QString folder = qEnvironmentVariable("INSTALL_CHILD_FOLDER");
    const QString stop = qEnvironmentVariable("INSTALL_CHILD_STEP");
    // In a plain run with disabled tests enabled there is no folder in the environment, so the
    // child test skips.
    if (folder.isEmpty())
        GTEST_SKIP();
    // SIGKILL cannot be caught, so no destructor or cleanup runs, as in an abrupt crash at that
    // step.
    InstallPlan::setStepHook([stop](const QString& step) {
        if (step == stop)
            ::raise(SIGKILL);
    });
    InstallPlan::install(folder, stagedItems(folder), QStringLiteral("6.06"));
}

TEST(InstallPlan, AKillAtAnyStepLeavesOneReleaseAfterTheNextStart)
{
    // Each case kills the install at a step, optionally corrupts a staged file, recovers and
    // expects a release. For example, "replaced:1" leaves a mixed folder that recovers to "new",
    // but with lib.so's staged copy cut it recovers to "old"; a kill at "old" stays "old", and
    // from "plan" on, every case ends "new".
    const struct {
        const char* step;
        bool damageStaged; // a staged file that is not replaced yet is damaged after the kill
        bool byEnvprint;   // recovered by envprint's start (keeps a waiting download) or update's
        const char* after;
    } cases[] = {
        {"old", false, false, "old"},
        {"old", false, true, "old"},
        {"plan", false, true, "new"},
        {"replaced:1", false, false, "new"},
        {"replaced:2", false, true, "new"},
        {"replaced:1", true, false, "old"},
        {"replaced:3", false, false, "new"},
        {"version", false, true, "new"},
        {"done", false, false, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.damageStaged ? " damaged" : "") + (c.byEnvprint ? " envprint" : " update"));
        QTemporaryDir dir;
        const QString folder = dir.path();
        prepare(folder);
        ASSERT_TRUE(installKilledAt(folder, QString::fromLatin1(c.step)));
        if (QByteArray(c.step) == "replaced:1")
            EXPECT_EQ(state(folder), QStringLiteral("mixed")); // what the next start has to mend
        if (c.damageStaged)
            writeFile(QDir(folder).filePath(QStringLiteral("update-files/sub/lib.so")), "cut");

        // The second argument is true for update's start; the table expects that start to leave
        // the staging folder empty, while envprint's start may keep it.
        InstallPlan::recover(folder, !c.byEnvprint);
        EXPECT_EQ(state(folder), QString::fromLatin1(c.after));
        // In every case the rebuilt envprint.bin keeps 0750, whichever release wins.
        EXPECT_EQ(modeOf(QDir(folder).filePath(QStringLiteral("envprint.bin"))), 0750u);
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("update-files/.install-plan"))));
        if (!c.byEnvprint)
            EXPECT_TRUE(stagingEmpty(folder));
        // A second start finds nothing more to do.
        EXPECT_EQ(InstallPlan::recover(folder, true), InstallPlan::Recovery::Nothing);
        EXPECT_EQ(state(folder), QString::fromLatin1(c.after));
        EXPECT_TRUE(stagingEmpty(folder));
    }
}

TEST(InstallPlan, ANewFileGetsTheModeItsHeaderAsksFor)
{
    QTemporaryDir dir;
    prepare(dir.path());
    const InstallPlan::Result r = InstallPlan::install(dir.path(), stagedItems(dir.path()), QStringLiteral("6.06"));
    ASSERT_TRUE(r.ok) << r.cause.toStdString();
    EXPECT_EQ(state(dir.path()), QStringLiteral("new"));
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("envprint.bin"))), 0750u);
    // The added file has no old file to copy a mode from and ends up 0644.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("added/readme.txt"))), 0644u);
    EXPECT_TRUE(stagingEmpty(dir.path()));
}

TEST(InstallPlan, AFullDiskLeavesTheOldReleaseAndSaysSo)
{
    if (!FullDisk::available(FullDisk::Kind::Tmpfs))
        GTEST_SKIP() << "no private tmpfs here";
    FullDisk disk(FullDisk::Kind::Tmpfs);
    ASSERT_TRUE(disk.isReady());
    prepare(disk.folder());
    // The items are listed before the disk is filled.
    const QList<InstallPlan::Item> items = stagedItems(disk.folder());
    ASSERT_TRUE(disk.fillLeaving(0));
    const InstallPlan::Result r = InstallPlan::install(disk.folder(), items, QStringLiteral("6.06"));
    EXPECT_FALSE(r.ok);
    // The failing file is printed to help diagnose the failure.
    EXPECT_EQ(r.error, ENOSPC) << r.file.toStdString();
    // Space is released before checking, so state() and the staging check read the folder
    // normally.
    disk.release();
    // Even on failure the old release stays whole and the staging folder is emptied.
    EXPECT_EQ(state(disk.folder()), QStringLiteral("old"));
    EXPECT_TRUE(stagingEmpty(disk.folder()));
}

// Only names of the form ".<name>.new-<six characters>" count as a crash's replacement files, in
// subfolders too. A plain hidden file and a non-dot name with a .new- suffix stay, and the
// leftover staged file goes.
TEST(InstallPlan, AStartRemovesACrashsReplacementFilesButNotOthers)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral(".envprint.bin.new-a1B2c3")), "half");
    writeFile(dir.filePath(QStringLiteral("sub/.lib.so.new-XyZ987")), "half");
    writeFile(dir.filePath(QStringLiteral(".hidden")), "kept");
    writeFile(dir.filePath(QStringLiteral("notes.new-abcdef")), "kept");
    writeFile(dir.filePath(QStringLiteral("update-files/left.bin")), "staged once");
    InstallPlan::recover(dir.path(), true);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".envprint.bin.new-a1B2c3"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sub/.lib.so.new-XyZ987"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral(".hidden"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.new-abcdef"))));
    EXPECT_TRUE(stagingEmpty(dir.path()));
}

} // namespace
