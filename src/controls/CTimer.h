#pragma once
#include <QObject>

// A window-less timer: setting Interval (milliseconds) starts it, below 1 stops it; ThatTime
// fires once per elapsed interval.
class CTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Interval READ interval WRITE setInterval)

public:
    explicit CTimer(QObject* parent = nullptr);
    ~CTimer() override;

    int interval() const { return m_interval; }
    // A different value of 1 or more restarts the timer (13652 when it cannot start, 13651 when
    // the timer table is full); below 1 stops it; the same value does nothing.
    void setInterval(int milliseconds);

    // The identifier of the running timer, 0 when stopped; kept by MTimer.
    int SystemTimerId = 0;
    // Raises ThatTime; called by MTimer.
    void PulseTimer();
    // Used by MTimer when a start fails.
    void resetInterval() { m_interval = 0; }

signals:
    void ThatTime();

private:
    int m_interval = 0;
};
