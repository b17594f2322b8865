#pragma once

class CTimer;

// The table of running CTimer objects (100 places) and the timers behind them.
namespace MTimer {
constexpr int kTableSize = 100;
constexpr long kTableFull = 13651;
constexpr long kCannotCreate = 13652;

// Starts the timer's system timer with its Interval and enters it in the table. False (and the
// timer stopped) when no timer could be made; a full table raises 13651 and leaves the timer
// stopped.
bool StartSystemTimer(CTimer* timer);
// Stops the timer's system timer and takes it out of the table; false when it was not there.
bool StopSystemTimer(CTimer* timer);
// How many timers are in the table (tests).
int runningCount();
}
