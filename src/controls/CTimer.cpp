/*
 * Ties a QObject to a system timer kept by MTimer: setInterval starts, restarts or stops it, and
 * MTimer calls PulseTimer to emit ThatTime.
 */
#include "CTimer.h"

#include "controls/MTimer.h"
#include "platform/RuntimeError.h"

CTimer::CTimer(QObject* parent)
    : QObject(parent)
{
}

CTimer::~CTimer()
{
    if (m_interval > 0 || SystemTimerId != 0)
        MTimer::StopSystemTimer(this);
}

void CTimer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    if (milliseconds >= 1) {
        if (SystemTimerId != 0)
            MTimer::StopSystemTimer(this);
        m_interval = milliseconds;
        if (!MTimer::StartSystemTimer(this))
            throw RuntimeError(RuntimeError::kObjectError + MTimer::kCannotCreate,
                               errorSource(QStringLiteral("WindowProc")),
                               QStringLiteral("Can't create system timer"));
    } else if (m_interval > 0) {
        m_interval = 0;
        MTimer::StopSystemTimer(this);
    }
}

void CTimer::PulseTimer()
{
    emit ThatTime();
}
