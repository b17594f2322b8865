#pragma once
#include <QString>

// The version as the programs write and show it: major, ".", then minor and revision run
// together (6.0.5 is "6.05", 1.2.13 is "1.213").
namespace AppVersion {
QString legacyText(int major, int minor, int revision);
// The running version in that form.
QString text();
}
