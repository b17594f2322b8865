#pragma once
#include <QDate>
#include <QRect>
#include <QString>

#include <optional>

// What the date picker and its month pop-up share.
namespace mdlCtlCalendar {

// What one date picker hands its pop-up: its own flags, not those of the last picker loaded.
struct CalendarRequest {
    QRect owner;                // the picker in global pixels; the pop-up goes under it
    bool showToday = true;      // "今天"
    bool showNone = true;       // "取消"
    QString todayText;          // "" keeps the button's caption
    QString noneText;
    std::optional<QDate> date;  // the month to open on; none opens on today's
};

// The last date handed to or picked in any pop-up of the program; a picker with an empty box
// opens its pop-up on it.
inline std::optional<QDate> CalDate;

}
