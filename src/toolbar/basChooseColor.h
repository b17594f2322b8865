#pragma once
#include <QString>

#include <array>

class QWidget;

// The colour dialog of the toolbar's buttons page.
namespace basChooseColor {
// Where custom colours may be kept: the program's per-user settings (QSettings, INI form),
// application "Tovan Non-WEK User Settings", section "CustomColours", keys "0" to "15".
inline constexpr const char* kSettingsApplication = "Tovan Non-WEK User Settings";
inline constexpr const char* kSettingsSection = "CustomColours";

// The sixteen custom colours the dialog shows (0x00BBGGRR); what the dialog leaves in them
// stays for the next call while the program runs. They start black.
std::array<quint32, 16>& CustomColourSet();

// The chosen colour, or -1 when the dialog is cancelled. With LoadCustomColours the custom
// colours are first read from the settings: a missing or empty value gives white, a text
// without a leading number black.
qint32 ShowColorDialog(QWidget* owner, quint32 Color, bool FullOpen = false, bool LoadCustomColours = false);
}
