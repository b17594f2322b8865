#pragma once
#include <QString>

// The program folder: the folder that holds the executable, from which every path is built.
namespace AppPaths {
QString programFolder();
// Tests point it at a temporary folder; an empty path returns to the executable's folder.
void setProgramFolder(const QString& folder);
// A path below the program folder ("ini/C5.ini", "/option.ini" and "\\option.ini" alike).
QString file(const QString& relative);
// A stored path with "\" separators in the form the file system takes.
QString normalize(const QString& path);
}
