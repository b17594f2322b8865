#pragma once
#include <QString>

// What envprint sets on its application object before any window opens: its names, the font
// substitutions, and the Chinese interface (Qt's texts, locale and font).
namespace AppSetup {
// The application title: the default title of message boxes.
inline QString applicationTitle() { return QStringLiteral("post"); }
void apply();
}
