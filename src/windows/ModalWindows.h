#pragma once
#include <QString>

#include <functional>

class QWidget;

// Opens the secondary windows of envprint by name, modally ("FrmAbout", "FrmCode", "FrmOldEnvelope",
// "FrmComeback", "FrmDbBackup", "FrmFind", "FrmOption", "FrmPrinted", "FrmPrintDLG", "FrmSetting",
// "FrmPreview"; the preview is not opened for an empty print job). Tests replace the runner to
// stand in for a window.
namespace ModalWindows {
void show(const QString& name, QWidget* parent);
// nullptr returns to the real windows.
void setRunner(std::function<void(const QString& name, QWidget* parent)> runner);
}
