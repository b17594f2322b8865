#pragma once
#include <QStringList>

#include <optional>

class QWidget;

// The open-file and choose-colour dialogs of the image list's pages, through the dialogs seam.
namespace mCommonDialog {
// The chosen files (several when `multiple`); empty when cancelled. `filter` is
// "description|patterns|...".
QStringList ShowOpen(QWidget* owner, const QString& title, const QString& filter, const QString& defaultExt,
                     bool multiple);
// The chosen colour (0x00BBGGRR), starting at `initial`; nullopt when cancelled.
std::optional<quint32> ShowColour(QWidget* owner, quint32 initial);
}
