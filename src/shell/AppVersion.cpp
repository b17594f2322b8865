/*
 * Writes the build's version numbers in the form the programs use; text passes BuildInfo's
 * constants to legacyText.
 */
#include "AppVersion.h"

#include "BuildInfo.h"

QString AppVersion::legacyText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2%3").arg(major).arg(minor).arg(revision);
}

QString AppVersion::text()
{
    return legacyText(BuildInfo::VersionMajor, BuildInfo::VersionMinor, BuildInfo::VersionPatch);
}
