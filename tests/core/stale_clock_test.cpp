// When a screen's figures count as stale: only after a good load, only once failures have gone on
// for more than two periods since it (at once when the first failure comes that late), and no
// longer after the next good load or a reset.
#include "core/utils/stale_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QString noticeFor(const StaleClock &clock)
{
    return QStringLiteral("数据已过期，最后更新 ") +
           clock.lastGood().value().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

class StaleClockTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Failures alone date nothing: before a good load, and again after a reset, no figures are
    // on screen that could be stale.
    void nothingIsStaleWithoutAGoodLoad()
    {
        StaleClock clock;
        QSignalSpy changes(&clock, &StaleClock::staleChanged);
        clock.failed(1ms);
        // Fixed: time passing is what the clock measures; many periods go by here.
        QTest::qWait(20);
        clock.failed(1ms);
        QVERIFY(!clock.isStale());
        QCOMPARE(clock.notice(), QString());

        clock.succeeded();
        // Fixed: time passing is what the clock measures; many periods go by here.
        QTest::qWait(20);
        clock.failed(1ms); // its first failure comes long after two periods: stale at once
        QVERIFY(clock.isStale());
        QCOMPARE(clock.notice(), noticeFor(clock));
        clock.reset();
        QVERIFY(!clock.isStale());
        QCOMPARE(clock.lastGood(), std::nullopt);
        // Fixed: time passing is what the clock measures; many periods go by here.
        QTest::qWait(20);
        clock.failed(1ms);
        QVERIFY(!clock.isStale());
        QCOMPARE(changes.size(), 2);
    }

    // A failure soon after the good load starts the wait; the figures are dated once two periods
    // have passed, and the next good load clears that.
    void failuresAreDatedAfterTwoPeriods()
    {
        StaleClock clock;
        QSignalSpy changes(&clock, &StaleClock::staleChanged);
        clock.succeeded();
        clock.failed(200ms);
        QVERIFY(!clock.isStale());
        clock.failed(200ms);
        QTRY_VERIFY_WITH_TIMEOUT(clock.isStale(), 5000);
        QCOMPARE(clock.notice(), noticeFor(clock));
        clock.failed(200ms);
        clock.succeeded();
        QVERIFY(!clock.isStale());
        QCOMPARE(clock.notice(), QString());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
    }

    // A good load during the wait ends it: the figures are fresh again. A second clock with the
    // same failure and no good load after it shows when the wait would have ended.
    void aGoodLoadEndsTheWait()
    {
        StaleClock clock;
        StaleClock unanswered;
        QSignalSpy changes(&clock, &StaleClock::staleChanged);
        clock.succeeded();
        unanswered.succeeded();
        clock.failed(20ms);
        unanswered.failed(20ms);
        clock.succeeded();
        QTRY_VERIFY_WITH_TIMEOUT(unanswered.isStale(), 5000);
        QVERIFY(!clock.isStale());
        QCOMPARE(changes.size(), 0);
    }
};

QTEST_GUILESS_MAIN(StaleClockTest)
#include "stale_clock_test.moc"
