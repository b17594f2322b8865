/*
 * Maps the six envelope kind numbers to their codes, names, box texts, field counts and file paths
 * through one table, and adds small string and file helpers. Each kind lookup checks the range
 * with IsEnvelopeKind first, so a kind outside the range gives an empty string, 0 or nullopt.
 */
#include "modFunction.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {
struct KindText {
    const char* code;
    const char* name;
    const char* box;
    int fields;
};
// The row order is the kind number, so kind 1 reads row 1 (C4), and inserting a row would renumber
// every later kind.
constexpr KindText kKinds[EnvelopeKindCount] = {
    {"EMS", "特快专递信封", "特快专递信封", 18},
    {"C4", "C4号标准信封", "C4号信封", 8},
    {"C5", "C5号标准信封", "C5号信封", 8},
    {"ZL", "ZL号标准信封", "ZL号信封", 8},
    {"DL", "DL号标准信封", "DL号信封", 8},
    {"B6", "B6号标准信封", "B6号信封", 8},
};

std::optional<QString> kindFile(int kind, const char* folder, const char* ext)
{
    if (!IsEnvelopeKind(kind))
        return std::nullopt;
    // The path joins folder, the kind's code and ext; for example, kind 1 with "ini" and ".ini"
    // gives ini/C4.ini under the program folder.
    return AppPaths::file(QString::fromLatin1(folder) + QLatin1Char('/') + EnvelopeCode(kind)
                          + QString::fromLatin1(ext));
}
} // namespace

bool IsEnvelopeKind(int kind)
{
    return kind >= 0 && kind < EnvelopeKindCount;
}

QString EnvelopeCode(int kind)
{
    return IsEnvelopeKind(kind) ? QString::fromUtf8(kKinds[kind].code) : QString();
}

QString EnvelopeName(int kind)
{
    return IsEnvelopeKind(kind) ? QString::fromUtf8(kKinds[kind].name) : QString();
}

QString EnvelopeBoxText(int kind)
{
    return IsEnvelopeKind(kind) ? QString::fromUtf8(kKinds[kind].box) : QString();
}

std::optional<int> EnvelopeKindOfBoxText(const QString& text)
{
    for (int k = 0; k < EnvelopeKindCount; ++k) {
        // The comparison is exact and case-sensitive against each box text, and the first match
        // wins.
        if (text == QString::fromUtf8(kKinds[k].box))
            return k;
    }
    return std::nullopt;
}

int EnvelopeFieldCount(int kind)
{
    return IsEnvelopeKind(kind) ? kKinds[kind].fields : 0;
}

std::optional<QString> EnvelopeLayoutFile(int kind)
{
    return kindFile(kind, "ini", ".ini");
}

std::optional<QString> EnvelopeDefaultFile(int kind)
{
    return kindFile(kind, "dbbackup", ".ini");
}

std::optional<QString> EnvelopePictureFile(int kind)
{
    return kindFile(kind, "pic", ".jpg");
}

QString FieldOfCaption(const QString& caption)
{
    if (caption == QStringLiteral("单位"))
        return QStringLiteral("post_unit");
    if (caption == QStringLiteral("姓名"))
        return QStringLiteral("post_name");
    if (caption == QStringLiteral("地址"))
        return QStringLiteral("post_addr");
    if (caption == QStringLiteral("邮编"))
        return QStringLiteral("post_code");
    if (caption == QStringLiteral("城市"))
        return QStringLiteral("post_city");
    // Captions are compared exactly, so anything unrecognised, including an empty caption, sorts
    // by id.
    return QStringLiteral("id");
}

QString TrimNull(QString& s)
{
    int i = s.indexOf(QChar(0));
    if (i >= 0)
        s.truncate(i);
    return s;
}

bool FileInFolder(const QString& folder, const QString& name)
{
    // Empty names, dot entries and names with wildcards are refused before the file system is
    // touched; isFile then also rejects a folder with that name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return false;
    return QFileInfo(QDir(AppPaths::normalize(folder)), name).isFile();
}

QString BrowseFolder(QWidget* owner, const QString& prompt, const QString& initialFolder)
{
    // An empty starting folder makes the picker open at the user's home folder.
    QString start = initialFolder.isEmpty() ? QDir::homePath() : AppPaths::normalize(initialFolder);
    return Dialogs::instance().browseFolder(owner, prompt, start);
}
