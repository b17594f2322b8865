#include "MTimer.h"

#include "controls/CTimer.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>

#include <array>

namespace {

// The hidden owner of the system timers: it finds the timer whose identifier fired.
class TimerHost : public QObject {
public:
    std::array<QPointer<CTimer>, MTimer::kTableSize> table{};
    int highest = 0; // highest position used so far (1-based), only ever raised

protected:
    void timerEvent(QTimerEvent* e) override
    {
        for (int i = 0; i < highest; ++i) {
            CTimer* t = table[size_t(i)];
            if (t && t->SystemTimerId == e->timerId()) {
                t->PulseTimer();
                return;
            }
        }
    }
};

TimerHost& host()
{
    static TimerHost* h = new TimerHost(); // lives as long as the program
    return *h;
}

}

namespace MTimer {

bool StartSystemTimer(CTimer* timer)
{
    TimerHost& h = host();
    const int id = timer->interval() >= 1 ? h.startTimer(timer->interval()) : 0;
    timer->SystemTimerId = id;
    if (id == 0) {
        timer->resetInterval();
        return false;
    }
    for (int i = 0; i < kTableSize; ++i) {
        if (!h.table[size_t(i)]) {
            h.table[size_t(i)] = timer;
            if (i + 1 > h.highest)
                h.highest = i + 1;
            return true;
        }
    }
    // No place: stop the timer just made so nothing keeps running unseen.
    h.killTimer(id);
    timer->SystemTimerId = 0;
    timer->resetInterval();
    throw RuntimeError(RuntimeError::kObjectError + kTableFull, errorSource(QStringLiteral("WindowProc")),
                       QStringLiteral("No more than 10 timers allowed per class"));
}

bool StopSystemTimer(CTimer* timer)
{
    TimerHost& h = host();
    for (int i = 0; i < h.highest; ++i) {
        CTimer* t = h.table[size_t(i)];
        if (t && t->SystemTimerId == timer->SystemTimerId) {
            h.killTimer(t->SystemTimerId);
            h.table[size_t(i)] = nullptr;
            timer->SystemTimerId = 0;
            return true;
        }
    }
    return false;
}

int runningCount()
{
    int n = 0;
    for (const auto& t : host().table)
        n += t ? 1 : 0;
    return n;
}

}
