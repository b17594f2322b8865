/*
 * Wraps ProfileFile. Written values are capped at 128 characters, any exception becomes false or
 * an empty string, and numbers are parsed from the text read, with a caller-given default as
 * fallback.
 */
#include "clsINI.h"

#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"

#include <cmath>

bool clsINI::WriteIni(const QString& section, const QString& key, const QString& value,
                      const QString& fileName) const
{
    try {
        return ProfileFile::writeString(section, key, value.left(128), fileName);
    } catch (...) {
        return false;
    }
}

bool clsINI::WriteIniMany(QList<ProfileFile::Entry> entries, const QString& fileName) const
{
    try {
        for (ProfileFile::Entry& e : entries)
            e.value.truncate(128);
        return ProfileFile::writeStrings(entries, fileName);
    } catch (...) {
        return false;
    }
}

QString clsINI::ReadIni(const QString& section, const QString& key, const QString& fileName) const
{
    try {
        return ProfileFile::getString(section, key, QString(), fileName, 128).trimmed();
    } catch (...) {
        return {};
    }
}

double clsINI::ReadDouble(const QString& section, const QString& key, const QString& fileName, double def) const
{
    bool ok = false;
    double v = ReadIni(section, key, fileName).toDouble(&ok);
    // Non-finite results such as infinity also fall back to def.
    return ok && std::isfinite(v) ? v : def;
}

int clsINI::ReadInt(const QString& section, const QString& key, const QString& fileName, int def) const
{
    bool ok = false;
    const QString text = ReadIni(section, key, fileName);
    int v = text.toInt(&ok);
    if (ok)
        return v;
    // Text that is not a plain integer is read as a double and rounded with nearbyint, which
    // rounds halves to even by default. So "2.5" gives 2 and "1e3" gives 1000, while any value
    // whose magnitude reaches 2147483647 gives def.
    double d = text.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0)
        return static_cast<int>(std::nearbyint(d));
    return def;
}

QString OptionIniPath()
{
    return AppPaths::file(QStringLiteral("option.ini"));
}
