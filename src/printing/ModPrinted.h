#pragma once
#include <QDate>

#include <functional>

class QWidget;

namespace ModPrinted {
// Logs the current print job in table prnted: one row per job row, in job order, with the
// date, the envelope name and, for EMS, the express-mail extras. A database error shows a
// message; the rows stored before it stay. False when not every row was stored.
bool SavePrinted(QWidget* parent = nullptr);

// The date the rows get; today unless a test sets another clock (nullptr: today again).
void setClock(std::function<QDate()> clock);
}
