#pragma once
#include <QString>

class QWidget;

// The file dialog of the toolbar's buttons page.
namespace basFileDialogs {
// Mode 2: save, asking before an existing file is replaced; 3: save without asking; 4: open,
// offering to create a file that does not exist; any other: open an existing file. `Filter` is
// "description|patterns|...", `FilterIndex` 1-based. Answers the chosen path without blanks
// around it, or "" when cancelled. A FileName longer than 257 characters is refused with
// error 5 before any dialog opens.
QString ShowFileDialog(QWidget* owner, const QString& Title, const QString& Filter, int FilterIndex,
                       const QString& FileName, const QString& InitDir, const QString& DefExt, int Mode);
}
