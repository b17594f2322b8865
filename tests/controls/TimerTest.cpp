/*
 * Tests CTimer, whose setInterval starts, keeps or stops a system timer. The timer's id is held in
 * SystemTimerId and counted by MTimer in a table of kTableSize places. When that table is full,
 * setInterval raises a RuntimeError and leaves the timer stopped. CStopWatch's elapsed time and
 * resolution are checked last.
 */
#include <gtest/gtest.h>

#include "controls/CStopWatch.h"
#include "controls/CTimer.h"
#include "controls/MTimer.h"
#include "platform/RuntimeError.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

TEST(CTimer, SameIntervalKeepsTheTimerAndZeroOnAStoppedOneDoesNothing)
{
    CTimer t;
    // Zero on a timer that never started creates nothing. Repeating the same interval keeps the
    // same id, and a negative interval is stored as 0 and stops the timer.
    t.setInterval(0);
    EXPECT_EQ(t.SystemTimerId, 0);
    EXPECT_EQ(MTimer::runningCount(), 0);
    t.setInterval(1000);
    const int id = t.SystemTimerId;
    EXPECT_NE(id, 0);
    t.setInterval(1000);
    EXPECT_EQ(t.SystemTimerId, id);
    EXPECT_EQ(MTimer::runningCount(), 1);
    t.setInterval(-5);
    EXPECT_EQ(t.interval(), 0);
    EXPECT_EQ(t.SystemTimerId, 0);
    EXPECT_EQ(MTimer::runningCount(), 0);
}

TEST(CTimer, EachTimerFiresOnlyItsOwnEvent)
{
    CTimer fast, slow, stopped;
    QSignalSpy fastSpy(&fast, &CTimer::ThatTime), slowSpy(&slow, &CTimer::ThatTime), stoppedSpy(&stopped, &CTimer::ThatTime);
    fast.setInterval(20);
    slow.setInterval(200);
    stopped.setInterval(20);
    stopped.setInterval(0);
    // Each timer emits ThatTime only for its own ticks. The 20 ms timer fires at least twice
    // before the 200 ms one catches up, and the one reset to 0 never fires.
    ASSERT_TRUE(fastSpy.wait(1000));
    QTest::qWait(90);
    EXPECT_GE(fastSpy.count(), 2);
    EXPECT_LT(slowSpy.count(), fastSpy.count());
    EXPECT_EQ(stoppedSpy.count(), 0);
    ASSERT_TRUE(slowSpy.wait(1000));
}

TEST(CTimer, DestructionStopsTheTimer)
{
    {
        CTimer t;
        t.setInterval(10);
        EXPECT_EQ(MTimer::runningCount(), 1);
    }
    // Destruction frees the table place at once.
    EXPECT_EQ(MTimer::runningCount(), 0);
    QTest::qWait(30); // a stale timer event would find nothing and must not crash
}

TEST(CTimer, AFullTableRaises13651AndLeavesNothingRunning)
{
    std::vector<std::unique_ptr<CTimer>> timers;
    for (int i = 0; i < MTimer::kTableSize; ++i) {
        timers.push_back(std::make_unique<CTimer>());
        timers.back()->setInterval(60000);
    }
    CTimer extra;
    QSignalSpy spy(&extra, &CTimer::ThatTime);
    try {
        // The extra timer must be refused with number kObjectError + 13651 and a source ending in
        // ".WindowProc", then stay at interval 0 without firing.
        extra.setInterval(10);
        ADD_FAILURE() << "the 101st timer started";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), RuntimeError::kObjectError + 13651);
        EXPECT_TRUE(e.source().endsWith(QStringLiteral(".WindowProc")));
        EXPECT_EQ(e.description(), QStringLiteral("No more than 10 timers allowed per class"));
    }
    EXPECT_EQ(extra.interval(), 0);
    EXPECT_EQ(extra.SystemTimerId, 0);
    EXPECT_FALSE(spy.wait(60));
    EXPECT_EQ(MTimer::runningCount(), MTimer::kTableSize);
    // A freed place takes the next timer.
    timers.pop_back();
    extra.setInterval(10);
    EXPECT_TRUE(spy.wait(1000));
    timers.clear();
}

TEST(CStopWatch, ElapsedAfterReset)
{
    CStopWatch w;
    QTest::qWait(20);
    // After a 20 ms wait Elapsed is at least 15, which allows for timer slack. After Reset it
    // restarts near zero.
    EXPECT_GE(w.Elapsed(), 15);
    w.Reset();
    const int e = w.Elapsed();
    EXPECT_GE(e, 0);
    EXPECT_LT(e, 50);
    EXPECT_EQ(w.MinimumResolution(), 1);
    EXPECT_EQ(w.MaximumResolution(), 1000000);
}
