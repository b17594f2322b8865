/*
 * Wraps a QElapsedTimer started by the constructor; Elapsed gives whole milliseconds and raises
 * error 6 instead of truncating past int range.
 */
#include "CStopWatch.h"

#include "platform/RuntimeError.h"

#include <QCoreApplication>

#include <limits>

CStopWatch::CStopWatch()
{
    m_timer.start();
}

int CStopWatch::Elapsed() const
{
    const qint64 ms = m_timer.elapsed();
    if (ms > std::numeric_limits<int>::max())
        RuntimeError::raise(6, QCoreApplication::applicationName());
    return int(ms);
}

void CStopWatch::Reset()
{
    m_timer.restart();
}
