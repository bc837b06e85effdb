// The sandbox's clock when the wall clock jumps: the server's time moves on with the steady
// clock, the market's 1-minute bars keep closing, and an expired envelope stays expired. And
// the record of used envelopes, which forgets each when it expires.
#include <QTest>

#include "sandbox/account/envelope.h"
#include "sandbox/bots/whaleoi/whaleoi_market.h"
#include "sandbox/common/clock.h"
#include "sandbox/common/refusals.h"
#include "sandbox/market/market_sim.h"

#include <atomic>
#include <memory>
#include <string>
#include <variant>

using namespace sandbox;

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kDay = 24 * 60 * kMinute;

// A wall clock and a steady clock that move only when told.
struct FakeClocks
{
    std::atomic<std::int64_t> wall{0};
    std::atomic<std::int64_t> steady{0};

    void move(std::int64_t wallBy, std::int64_t steadyBy)
    {
        wall += wallBy;
        steady += steadyBy;
    }
};

} // namespace

class SandboxClockTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverTimeNeverGoesBack_data();
    void serverTimeNeverGoesBack();
    void barsCloseAfterWallClockSetBack();
    void expiredEnvelopeStaysExpired();
    void usedEnvelopesForgottenAtExpiry();

private:
    std::shared_ptr<FakeClocks> m_clocks;
};

void SandboxClockTest::init()
{
    m_clocks = std::make_shared<FakeClocks>();
    m_clocks->steady = 5 * kDay;
    setClockSources(ClockSources{[clocks = m_clocks] { return clocks->wall.load(); },
                                 [clocks = m_clocks] {
                                     return clocks->steady.load();
                                 }});
    // The wall clock shows the server's time: today, ahead of it by what earlier cases left.
    m_clocks->wall = unixNowMs();
}

void SandboxClockTest::cleanup()
{
    setClockSources(systemClockSources());
}

void SandboxClockTest::serverTimeNeverGoesBack_data()
{
    QTest::addColumn<qint64>("wallBy");
    QTest::addColumn<qint64>("steadyBy");
    QTest::addColumn<qint64>("expected"); // how far the server's time moves

    QTest::newRow("both a minute") << kMinute << kMinute << kMinute;
    QTest::newRow("wall set back a day") << -kDay + kMinute << kMinute << kMinute;
    QTest::newRow("wall set back, no time passed") << -kDay << qint64(0) << qint64(0);
    QTest::newRow("wall set forward an hour") << 60 * kMinute << kSecond << 60 * kMinute;
    QTest::newRow("wall a little slow") << 59 * kSecond << kMinute << kMinute;
}

void SandboxClockTest::serverTimeNeverGoesBack()
{
    QFETCH(qint64, wallBy);
    QFETCH(qint64, steadyBy);
    QFETCH(qint64, expected);

    const std::int64_t before = unixNowMs();
    m_clocks->move(wallBy, steadyBy);
    QCOMPARE(qint64(unixNowMs() - before), expected);
    // Set forward and back again, the time does not return with the wall clock.
    const std::int64_t ahead = unixNowMs();
    m_clocks->move(-wallBy, 0);
    QVERIFY(unixNowMs() >= ahead);
}

void SandboxClockTest::barsCloseAfterWallClockSetBack()
{
    SimMarket market(7, unixNowMs());
    WhaleOiMarket bars(market, unixNowMs(), 7, false);
    QVERIFY(bars.size() > 0);
    const std::int64_t opened = bars.series(0).current1m.ts;
    const std::size_t kept = bars.series(0).bars1m.size();

    // A minute passes as the wall clock is set back a day: the minute's bar closes all the same.
    m_clocks->move(-kDay + kMinute, kMinute);
    const std::vector<std::size_t> closed = bars.step(market.step(unixNowMs()));
    QCOMPARE(closed.size(), bars.size());
    QCOMPARE(bars.series(0).bars1m.back().ts, opened);
    QCOMPARE(bars.series(0).bars1m.size(), kept); // the oldest went, an hour is kept
    QCOMPARE(bars.series(0).current1m.ts, opened + kMinute);

    // And the next minute's too.
    m_clocks->move(kMinute, kMinute);
    QCOMPARE(bars.step(market.step(unixNowMs())).size(), bars.size());
    QCOMPARE(bars.series(0).current1m.ts, opened + 2 * kMinute);
}

void SandboxClockTest::expiredEnvelopeStaysExpired()
{
    const EnvelopeSigner signer(std::string(32, 'k'), std::chrono::seconds(60));
    const Json data = {{"key", "a1"}};
    const Json envelope = signer.sign(7, data);
    QVERIFY(std::holds_alternative<EnvelopeContent>(signer.verify(envelope)));

    m_clocks->move(61 * kSecond, 61 * kSecond);
    const auto expired = signer.verify(envelope);
    QVERIFY(std::holds_alternative<std::string>(expired));
    QCOMPARE(std::get<std::string>(expired), std::string(refusal::kEnvelopeExpired));

    // The wall clock set back a day: the envelope stays expired, and a new one lives its minute.
    m_clocks->move(-kDay, 0);
    const auto again = signer.verify(envelope);
    QVERIFY(std::holds_alternative<std::string>(again));
    QCOMPARE(std::get<std::string>(again), std::string(refusal::kEnvelopeExpired));
    const Json fresh = signer.sign(7, data);
    m_clocks->move(kSecond, 59 * kSecond);
    QVERIFY(std::holds_alternative<EnvelopeContent>(signer.verify(fresh)));
    m_clocks->move(kSecond, 2 * kSecond);
    QVERIFY(std::holds_alternative<std::string>(signer.verify(fresh)));
}

void SandboxClockTest::usedEnvelopesForgottenAtExpiry()
{
    const EnvelopeSigner signer(std::string(32, 'k'), std::chrono::seconds(60));
    const auto content = [&signer](const Json &envelope) {
        return std::get<EnvelopeContent>(signer.verify(envelope));
    };
    SpentEnvelopes spent(2);
    const EnvelopeContent first = content(signer.sign(7, {{"n", 1}}));
    QCOMPARE(spent.use(first), SpentEnvelopes::Use::First);
    QCOMPARE(spent.use(first), SpentEnvelopes::Use::Again);
    m_clocks->move(30 * kSecond, 30 * kSecond);
    const EnvelopeContent second = content(signer.sign(7, {{"n", 2}}));
    QCOMPARE(spent.use(second), SpentEnvelopes::Use::First);
    // Two envelopes still alive fill a record of two: a third waits rather than forgetting one.
    const EnvelopeContent third = content(signer.sign(7, {{"n", 3}}));
    QCOMPARE(spent.use(third), SpentEnvelopes::Use::Full);

    // Once the first has expired it is forgotten, which makes room; the second is remembered
    // until it expires too, whatever the wall clock does meanwhile.
    m_clocks->move(-kDay, 31 * kSecond);
    QCOMPARE(spent.use(third), SpentEnvelopes::Use::First);
    QCOMPARE(spent.use(second), SpentEnvelopes::Use::Again);
    m_clocks->move(0, 30 * kSecond);
    const EnvelopeContent fourth = content(signer.sign(7, {{"n", 4}}));
    QCOMPARE(spent.use(fourth), SpentEnvelopes::Use::First);
}

QTEST_GUILESS_MAIN(SandboxClockTest)
#include "sandbox_clock_test.moc"
