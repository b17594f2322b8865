#pragma once
#include <QElapsedTimer>

// Elapsed wall time in milliseconds since creation or the last Reset.
class CStopWatch {
public:
    CStopWatch();
    // Milliseconds since creation or Reset; error 6 (overflow) past 2^31 - 1 ms.
    int Elapsed() const;
    // The timer's finest and coarsest period in milliseconds, read at creation.
    int MinimumResolution() const { return m_min; }
    int MaximumResolution() const { return m_max; }
    void Reset();

private:
    QElapsedTimer m_timer;
    int m_min = 1;
    int m_max = 1000000;
};
