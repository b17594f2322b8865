/*
 * Opens the colour dialog and keeps its sixteen custom colours in one array shared by the whole
 * process. When asked, the array is first filled again from the per-user INI settings.
 */
#include "basChooseColor.h"

#include "LegacyNumber.h"
#include "platform/Dialogs.h"

#include <QSettings>

#include <cmath>

namespace basChooseColor {

std::array<quint32, 16>& CustomColourSet()
{
    static std::array<quint32, 16> colours{};
    return colours;
}

namespace {
void loadCustomColours()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("envprint"),
                       QString::fromLatin1(kSettingsApplication));
    settings.beginGroup(QString::fromLatin1(kSettingsSection));
    for (int i = 0; i < 16; ++i) {
        const QString text = settings.value(QString::number(i)).toString();
        if (text.isEmpty()) {
            CustomColourSet()[size_t(i)] = 0xFFFFFFu;
            continue;
        }
        // A number that does not fit 32 bits is cut to the nearest that does.
        const double value = std::nearbyint(LegacyNumber::val(text));
        // Example: "1e10" is cut to 2147483647 and stored as 0x7FFFFFFF; "-1" is stored as
        // 0xFFFFFFFF.
        const double clamped = std::clamp(value, -2147483648.0, 2147483647.0);
        CustomColourSet()[size_t(i)] = quint32(qint32(clamped));
    }
}
}

qint32 ShowColorDialog(QWidget* owner, quint32 Color, bool FullOpen, bool LoadCustomColours)
{
    if (LoadCustomColours)
        loadCustomColours();
    const std::optional<quint32> chosen = Dialogs::instance().pickColour(owner, Color, CustomColourSet(), FullOpen);
    // The top byte is masked off, so a chosen colour is never negative and cannot be mistaken for
    // the -1 of a cancel.
    return chosen ? qint32(*chosen & 0xFFFFFFu) : -1;
}

}
