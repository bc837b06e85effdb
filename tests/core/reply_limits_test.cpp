// How many items each reader keeps from a list that is longer than any real reply: at most its
// bound, the first items of a list, the newest of a series that comes oldest first.
#include "core/models/reply_limits.h"
#include "core/models/strategy_reply.h"
#include "core/models/whaleoi_detail.h"
#include "core/models/whaleoi_history.h"
#include "core/models/whaleoi_monitor.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// `count` objects that every reader can tell apart: each member a reader may read numbers them
// from 0.
QJsonArray numbered(qsizetype count)
{
    QJsonArray items;
    // The number goes in both as text and as a double because the readers identify their records
    // by different members, some through a string and some through a number.
    for (qsizetype i = 0; i < count; ++i)
        items.append(QJsonObject{{u"ts"_s, double(i)},
                                 {u"key"_s, QString::number(i)},
                                 {u"symbol"_s, QString::number(i)},
                                 {u"orderId"_s, double(i)},
                                 {u"uTime"_s, double(i)},
                                 {u"qty"_s, double(i)}});
    return items;
}

// The form the list readers take: a code of 0 and the items under "data". The trades reader and
// WhaleOIDetail get the array without this wrapper.
QJsonObject listReply(const QJsonArray &items)
{
    return QJsonObject{{u"code"_s, 0}, {u"data"_s, items}};
}

// A summary that lets one test compare lists of different record types. The -1 marks stay when a
// list is empty.
struct Kept
{
    qsizetype count = 0;
    qint64 first = -1; // the number of the first and last item kept
    qint64 last = -1;
};

// Works for any list with size(), isEmpty(), first() and last(); numberOf turns a record back into
// the number that numbered() gave its item.
template <typename List, typename NumberOf> Kept keptOf(const List &records, NumberOf numberOf)
{
    Kept kept{records.size(), -1, -1};
    // first() and last() must not be called on an empty Qt list.
    if (!records.isEmpty()) {
        kept.first = numberOf(records.first());
        kept.last = numberOf(records.last());
    }
    return kept;
}

// What `reader` keeps of `items`.
Kept read(const QString &reader, const QJsonArray &items)
{
    // A generic lambda, so the grid, DCA and Whale OI strategy records can share it although their
    // types differ.
    const auto byKey = [](const auto &r) {
        return r.key.toLongLong();
    };
    if (reader == u"grid strategies")
        return keptOf(strategyListOf(listReply(items), u"x"_s).records, byKey);
    if (reader == u"DCA strategies")
        return keptOf(dcaListOf(listReply(items), u"x"_s).records, byKey);
    if (reader == u"orders")
        return keptOf(orderListOf(listReply(items), u"x"_s).records,
                      [](const OrderInfo &o) { return o.epochMs(); });
    if (reader == u"Whale OI strategies")
        return keptOf(whaleOIListOf(listReply(items), u"x"_s).records, byKey);
    if (reader == u"tickers")
        return keptOf(whaleOITickersOf(listReply(items), u"x"_s).records,
                      [](const WhaleOITicker &t) { return t.symbol.toLongLong(); });
    if (reader == u"Whale OI trades")
        return keptOf(whaleOITradesOf(items, std::nullopt),
                      [](const WhaleOITrade &t) { return t.symbol.toLongLong(); });
    // Builds a detail object whose only member is the list under test, so a call with u"bars5m"_s
    // fills that list and no other from the items.
    const auto detail = [&](const QString &member) {
        return WhaleOIDetail::fromJson(QJsonObject{{member, items}});
    };
    const auto byTs = [](const WhaleOIBar &b) {
        return b.ts;
    };
    if (reader == u"5-minute bars")
        return keptOf(detail(u"bars5m"_s).bars5m, byTs);
    if (reader == u"1-minute bars")
        return keptOf(detail(u"bars1m"_s).bars1m, byTs);
    // orderId is optional. A position without one counts as -1, which makes the test skip the
    // comparison of numbers.
    if (reader == u"positions")
        return keptOf(detail(u"positions"_s).positions,
                      [](const WhaleOIPosition &p) { return p.orderId.value_or(-1); });
    // These records are told apart by qty, a number that is converted back to a whole one here.
    if (reader == u"closed positions")
        return keptOf(detail(u"history"_s).history,
                      [](const WhaleOIClosedPosition &c) { return qint64(c.qty); });
    // The logs sit one level deeper than the other detail lists, inside "liqFadeState".
    if (reader == u"bar logs") {
        const WhaleOIDetail d = WhaleOIDetail::fromJson(
            QJsonObject{{u"liqFadeState"_s, QJsonObject{{u"barLogs"_s, items}}}});
        return keptOf(d.liqFade.barLogs, [](const WhaleOIBarLog &l) { return l.ts; });
    }
    // Ends the run when a row names a reader that has no branch above. qFatal() does not return,
    // so no Kept is needed after it.
    qFatal("unknown reader");
}

} // namespace

class ReplyLimitsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersKeepBoundedLists_data()
    {
        using namespace reply_limits;
        // This text selects the branch in read(), so it must match one of the names compared there
        // exactly.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<qsizetype>("cap");
        QTest::addColumn<bool>("newest"); // keeps the last items rather than the first
        QTest::newRow("grid strategies") << u"grid strategies"_s << kMaxStrategies << false;
        QTest::newRow("DCA strategies") << u"DCA strategies"_s << kMaxStrategies << false;
        QTest::newRow("orders") << u"orders"_s << kMaxOrders << false;
        QTest::newRow("Whale OI strategies") << u"Whale OI strategies"_s << kMaxStrategies << false;
        QTest::newRow("tickers") << u"tickers"_s << kMaxTickers << false;
        // Trades and closed positions share one bound but keep opposite ends: the first items
        // here, the last ones for closed positions.
        QTest::newRow("Whale OI trades") << u"Whale OI trades"_s << kMaxHistoryItems << false;
        QTest::newRow("5-minute bars") << u"5-minute bars"_s << kMaxBars << true;
        QTest::newRow("1-minute bars") << u"1-minute bars"_s << kMaxBars << true;
        QTest::newRow("positions") << u"positions"_s << kMaxPositions << false;
        QTest::newRow("closed positions") << u"closed positions"_s << kMaxHistoryItems << true;
        // Bar logs keep their first items, although the bars above keep their last.
        QTest::newRow("bar logs") << u"bar logs"_s << kMaxBarLogs << false;
    }

    void readersKeepBoundedLists()
    {
        QFETCH(QString, reader);
        QFETCH(qsizetype, cap);
        QFETCH(bool, newest);
        // Far above any real list (a day of 1-minute bars is 1,440), which stays whole.
        QVERIFY(cap >= 1000);
        // A full day has 24 * 60 = 1440 one-minute bars, so the bound must lie above that for a
        // day to stay whole.
        QVERIFY(reply_limits::kMaxBars > 1440);
        // A list exactly as long as the bound must lose nothing, which catches a limit that is one
        // too low.
        const Kept whole = read(reader, numbered(cap));
        QCOMPARE(whole.count, cap);
        // Three times the bound makes the two ends clearly different. With a bound of 1000, items
        // 0 to 2999 are sent; a reader of the newest keeps 2000 to 2999, the others 0 to 999.
        const qsizetype sent = cap * 3;
        const Kept kept = read(reader, numbered(sent));
        QCOMPARE(kept.count, cap);
        // A negative number means that the record could not be numbered; then only the count is
        // checked.
        if (kept.first >= 0) {
            QCOMPARE(kept.first, newest ? sent - cap : 0);
            QCOMPARE(kept.last, newest ? sent - 1 : cap - 1);
        }
    }
};

QTEST_GUILESS_MAIN(ReplyLimitsTest)
#include "reply_limits_test.moc"
