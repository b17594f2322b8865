#pragma once
#include <QString>
#include <QStringList>

// Maps the Windows font names of layouts and windows ("宋体", "黑体", "楷体_GB2312", "Tahoma"...)
// to installed faces. Call once after the application object exists.
namespace FontSubstitution {
void install();
// The Windows names install() maps, as layouts write them (Chinese names first).
QStringList substitutedNames();
// The installed CJK sans faces, best first.
QStringList sansFamilies();
}
