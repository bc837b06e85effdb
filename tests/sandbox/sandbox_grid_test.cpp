// The sandbox's grid bot seen from the wire, on both exchanges: strategies per user and key,
// trading on the simulated market, the figures the client reads, history, and the refusals.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QString kOkx = QStringLiteral("okx");
const QString kBinance = QStringLiteral("binance");

// Names the client reads from the list and detail replies, whatever the exchange.
const QStringList kStrategyMembers = {QStringLiteral("key"),
                                      QStringLiteral("status"),
                                      QStringLiteral("config"),
                                      QStringLiteral("currentAsk"),
                                      QStringLiteral("currentBid"),
                                      QStringLiteral("pricePrecision"),
                                      QStringLiteral("ctVal"),
                                      QStringLiteral("buyLiveN"),
                                      QStringLiteral("sellLiveN"),
                                      QStringLiteral("doneBuyN"),
                                      QStringLiteral("doneSellN"),
                                      QStringLiteral("buyLiveOrdIds"),
                                      QStringLiteral("sellLiveOrdIds"),
                                      QStringLiteral("doneBuyOrders"),
                                      QStringLiteral("doneSellOrders"),
                                      QStringLiteral("profitReport"),
                                      QStringLiteral("tradeStats")};

// Checked one by one to be numbers, because number() reads a missing or text member as 0 and would
// hide the gap.
const QStringList kReportMembers = {QStringLiteral("buyAmount"),
                                    QStringLiteral("buyAvgPrice"),
                                    QStringLiteral("buyMoney"),
                                    QStringLiteral("sellAmount"),
                                    QStringLiteral("sellAvgPrice"),
                                    QStringLiteral("sellMoney"),
                                    QStringLiteral("profit"),
                                    QStringLiteral("positionLoss"),
                                    QStringLiteral("fee"),
                                    QStringLiteral("pendingBuyAmount"),
                                    QStringLiteral("pendingSellAmount"),
                                    QStringLiteral("todayBuyMoney"),
                                    QStringLiteral("todaySellMoney")};

// The lifecycle test checks that an order lacks the first name of the other exchange's list. That
// name must therefore be one the two do not share: "px" and "price" serve, while "side" is in both
// and stands last.
const QStringList kOkxOrderMembers = {QStringLiteral("px"),    QStringLiteral("avgPx"),
                                      QStringLiteral("sz"),    QStringLiteral("accFillSz"),
                                      QStringLiteral("uTime"), QStringLiteral("side")};
const QStringList kBinanceOrderMembers = {
    QStringLiteral("price"),       QStringLiteral("avgPrice"),   QStringLiteral("origQty"),
    QStringLiteral("executedQty"), QStringLiteral("updateTime"), QStringLiteral("side")};

bool isOkx(const QString &exchange)
{
    return exchange == kOkx;
}

// The exchanges name the market member differently in configs, strategies and history requests,
// and this is the single place that chooses.
QString marketKey(const QString &exchange)
{
    return isOkx(exchange) ? QStringLiteral("instId") : QStringLiteral("symbol");
}

// Compares to one part in a million of the larger value, and to an absolute 0.000001 when both are
// below 1. At 40000 a difference up to 0.04 passes, which absorbs the rounding of sums over many
// fills.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

// A member that is missing or not a number reads as 0.
double number(const QJsonObject &object, const QString &name)
{
    return object.value(name).toDouble();
}

// A filled order's price and its amount in coins (OKX perpetual sizes are contracts).
struct OrderFigures
{
    QString side;
    double price = 0;
    double amount = 0;
    qint64 time = 0;
};

// Brings the two order formats to one shape. Prices and sizes arrive as text on both exchanges,
// while the time is text on OKX and a number on Binance.
OrderFigures orderFigures(const QString &exchange, const QJsonObject &order, double ctVal)
{
    const bool okx = isOkx(exchange);
    OrderFigures out;
    out.side = order.value(QLatin1String("side")).toString();
    out.price =
        order.value(okx ? QLatin1String("avgPx") : QLatin1String("avgPrice")).toString().toDouble();
    // With a contract value of 0.01, a perpetual fill of 0.02 contracts is 0.0002 coins, which is
    // the step amount the test configured. Spot and Binance orders have a contract value of 1 and
    // stay as they are.
    out.amount = order.value(okx ? QLatin1String("accFillSz") : QLatin1String("executedQty"))
                     .toString()
                     .toDouble() *
                 ctVal;
    const QJsonValue time = order.value(okx ? QLatin1String("uTime") : QLatin1String("updateTime"));
    out.time = okx ? time.toString().toLongLong() : time.toInteger();
    return out;
}

// The fill-driven figures: what a paused strategy must keep unchanged.
QJsonObject frozenFigures(const QJsonObject &strategy)
{
    QJsonObject report = strategy.value(QLatin1String("profitReport")).toObject();
    report.remove(QStringLiteral("positionLoss")); // follows the market price
    QJsonObject out;
    out.insert(QStringLiteral("profitReport"), report);
    // The live counts belong here as well: a stopped grid has no orders, and none may appear while
    // it is stopped.
    for (const char *name : {"tradeStats", "doneBuyOrders", "doneSellOrders", "buyLiveN",
                             "sellLiveN", "doneBuyN", "doneSellN"})
        out.insert(QLatin1String(name), strategy.value(QLatin1String(name)));
    return out;
}

} // namespace

// Drives the grid bot of a real sandbox process over HTTP. One server with fast market steps is
// shared by the table-driven tests, with two keys of one user and one key of another user per
// exchange. Requests go through bot(), which signs them for a key and picks the exchange's path.
// The restart and cap tests start servers of their own, because they need to stop one or to begin
// with no strategies. The slots run in the order declared, and the history check in lifecycle()
// relies on that.
class SandboxGridTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lifecycle_data();
    void lifecycle();
    void reportedNumbers_data();
    void reportedNumbers();
    void configRefused_data();
    void configRefused();
    void requestRefused_data();
    void requestRefused();
    void survivesRestart();
    void capsAndDeletedKey();

private:
    // The ids of one exchange's keys, with -1 for one not added yet. The main key does the
    // ordinary work, and the other two exist to show that strategies are kept apart by key and by
    // user.
    struct Keys
    {
        qint64 main = -1;
        qint64 second = -1; // the same user's other key of the exchange
        qint64 otherUser = -1;
        // The list request has to name the API key itself along with the key's id, so the body it
        // was added with is kept.
        QJsonObject mainBody;
    };

    [[nodiscard]] const Keys &keys(const QString &exchange) const
    {
        return isOkx(exchange) ? m_okx : m_binance;
    }
    // The full form names the client and the key, for requests made as another user, with another
    // key or to another server. The short form below uses the shared user and the exchange's main
    // key.
    HttpReply bot(Http &http, const QString &exchange, qint64 keyId, const QString &path,
                  const QJsonObject &data) const;
    HttpReply bot(const QString &exchange, const QString &path, const QJsonObject &data) const
    {
        return bot(*m_user, exchange, keys(exchange).main, path, data);
    }
    [[nodiscard]] QJsonArray list(Http &http, const QString &exchange, qint64 keyId,
                                  const QJsonObject &keyBody) const;
    [[nodiscard]] QJsonObject detail(const QString &exchange, const QString &key) const;
    // The market's current ask, read from a strategy made and removed for the purpose.
    [[nodiscard]] double marketPrice(const QString &exchange, const QString &market) const;

    // The directory is declared first so that it is destroyed last, after the clients and the
    // process that uses it.
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<Http> m_user;
    std::unique_ptr<Http> m_other;
    Keys m_okx;
    Keys m_binance;
};

namespace {

// Derives a different key of the same exchange by changing its name and API key; the rest,
// including the secret, stays. It is used to add a real second key and also to name a key that
// does not match the one signing.
QJsonObject secondKey(QJsonObject key)
{
    key.insert(QStringLiteral("name"), QStringLiteral("second"));
    key.insert(QStringLiteral("api_key"),
               key.value(QLatin1String("api_key")).toString() + QStringLiteral("-second"));
    return key;
}

// Builds a config the server accepts, around the given base price. The default of two orders a
// side is what the live counts after a create are checked against, and the fee ratio of 0.0002 is
// the one lifecycle() uses to work out the fee again.
QJsonObject gridConfig(const QString &exchange, const QString &market, double base,
                       double stepAmount, int orderNum = 2, double stepRatio = 0.0005)
{
    QJsonObject config;
    config.insert(marketKey(exchange), market);
    // The type follows from the name: BTC-USDT-SWAP gives SWAP and BTC-USDT gives SPOT. Binance
    // configs carry no type.
    if (isOkx(exchange)) {
        config.insert(QStringLiteral("instType"), market.endsWith(QLatin1String("-SWAP"))
                                                      ? QStringLiteral("SWAP")
                                                      : QStringLiteral("SPOT"));
    }
    config.insert(QStringLiteral("basePrice"), base);
    config.insert(QStringLiteral("stepRatio"), stepRatio);
    config.insert(QStringLiteral("profitRatio"), 0.0005);
    config.insert(QStringLiteral("stepAmount"), stepAmount);
    // Half the base price either way, in cents: decimals a user could type.
    config.insert(QStringLiteral("maxPrice"), std::round(base * 150) / 100);
    // A base of 3000.25 gives 1500.125 here, which is rounded to 1500.13, and 4500.38 for the
    // upper bound. The base stays well inside the range at the prices used.
    config.insert(QStringLiteral("minPrice"), std::round(base * 50) / 100);
    config.insert(QStringLiteral("orderNum"), orderNum);
    config.insert(QStringLiteral("feeRatio"), 0.0002);
    return config;
}

QJsonObject byKey(const QString &key)
{
    return QJsonObject{{QStringLiteral("key"), key}};
}

bool contains(const QJsonArray &strategies, const QString &key)
{
    return std::any_of(strategies.begin(), strategies.end(), [&](const QJsonValue &item) {
        return item.toObject().value(QLatin1String("key")).toString() == key;
    });
}

// Polls `read` until `done` holds for what it returned, at most `timeout`.
QJsonObject waitFor(const std::function<QJsonObject()> &read,
                    const std::function<bool(const QJsonObject &)> &done,
                    std::chrono::milliseconds timeout)
{
    // Timing out gives an empty object, so callers test for emptiness. The object returned on
    // success is the very one that satisfied the condition, not a later reading.
    const QDeadlineTimer deadline(timeout);
    QJsonObject last;
    while (!deadline.hasExpired()) {
        last = read();
        if (done(last))
            return last;
        // The pause lets the market move between two requests. At 5 ms a step, that is about ten
        // steps.
        QTest::qSleep(50);
    }
    return {};
}

// Every number in `value` that is a negative zero or needs more than ten decimals to be read
// back exactly, by its path; empty when there is none.
QStringList noisyNumbers(const QJsonValue &value, const QString &path = QStringLiteral("$"))
{
    // Walks objects and arrays recursively and extends the path on the way, so a failing check
    // names the place, such as $.data.config.stepRatio.
    QStringList out;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out += noisyNumbers(it.value(), path + QLatin1Char('.') + it.key());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            out += noisyNumbers(array.at(i), path + QStringLiteral("[%1]").arg(i));
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // The shortest text that reads back as the same double shows whether a calculation left
        // noise: 0.0007 needs four decimals, while 0.0007000000000000001 needs nineteen and is
        // reported.
        const QString text = QString::number(number, 'f', QLocale::FloatingPointShortest);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // Minus zero compares equal to zero, so its sign bit has to be asked for.
        if (number == 0 && std::signbit(number))
            out += path + QStringLiteral(" = -0");
        else if (point >= 0 && text.size() - point - 1 > 10)
            out += path + QStringLiteral(" = ") + text;
    }
    return out;
}

// Tells whether at least one buy and sell have been matched, not merely whether something was
// filled. Profit is reported after fees, so the fee is added back: a gain of 0.03 with fees of
// 0.05 is a profit of -0.02 and still counts as 0.03. With one lone fill the sum is 0 and the wait
// goes on.
bool hasTraded(const QJsonObject &strategy)
{
    const QJsonObject report = strategy.value(QLatin1String("profitReport")).toObject();
    // A matched pair has gained something before fees.
    return number(strategy.value(QLatin1String("tradeStats")).toObject(),
                  QStringLiteral("totalTradeMoney")) > 0 &&
           number(report, QStringLiteral("profit")) + number(report, QStringLiteral("fee")) > 0;
}

} // namespace

HttpReply SandboxGridTest::bot(Http &http, const QString &exchange, qint64 keyId,
                               const QString &path, const QJsonObject &data) const
{
    // The envelope is signed with the same client that posts it and carries the id of the key the
    // request acts for.
    const QJsonObject envelope = sign(http, QString::number(keyId), data);
    const std::string prefix = isOkx(exchange) ? "/okxbot" : "/bnbot";
    return http.post(prefix + path.toStdString(), QJsonValue(envelope));
}

QJsonArray SandboxGridTest::list(Http &http, const QString &exchange, qint64 keyId,
                                 const QJsonObject &keyBody) const
{
    const HttpReply reply =
        bot(http, exchange, keyId, QStringLiteral("/v1/grid/list"), apiKeyData(keyBody));
    // A refused request gives an empty array, the same as a key without strategies. Callers that
    // look for a strategy in the result therefore fail on a refusal too.
    if (reply.status != 200 || reply.object().value(QLatin1String("code")).toInt(-1) != 0)
        return {};
    return reply.object().value(QLatin1String("data")).toArray();
}

QJsonObject SandboxGridTest::detail(const QString &exchange, const QString &key) const
{
    return bot(exchange, QStringLiteral("/v1/grid/detail"), byKey(key))
        .object()
        .value(QLatin1String("data"))
        .toObject();
}

// Creates a strategy with a base price of 1, takes the ask from the reply and deletes the strategy
// again. If the create is refused, the result is 0, which the callers rule out before they build a
// config from it.
double SandboxGridTest::marketPrice(const QString &exchange, const QString &market) const
{
    const HttpReply created =
        bot(exchange, QStringLiteral("/v1/grid/create"),
            QJsonObject{{QStringLiteral("config"), gridConfig(exchange, market, 1, 1)}});
    const QJsonObject data = created.object().value(QLatin1String("data")).toObject();
    bot(exchange, QStringLiteral("/v1/grid/delete"),
        byKey(data.value(QLatin1String("key")).toString()));
    return number(data, QStringLiteral("currentAsk"));
}

void SandboxGridTest::initTestCase()
{
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    // Both servers get this directory. That is what lets the second one know the account, the keys
    // and the session made by the first.
    const QString stateDir = m_state->path() + QStringLiteral("/state");

    std::string otherCookie;
    // Another account on the same state, made first: the sandbox knows one demo user per run.
    {
        SandboxProcess first(SandboxProcess::Options{stateDir, QStringLiteral("other"), {}, {}});
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        Http other(first);
        QVERIFY(signIn(other, QStringLiteral("other"), first.demoPassword()));
        m_okx.otherUser = addKey(other, okxKey());
        m_binance.otherUser = addKey(other, binanceKey());
        QVERIFY(m_okx.otherUser > 0 && m_binance.otherUser > 0);
        otherCookie = other.cookie();
        // The first server has to be down before the second one opens the same state.
        QVERIFY(first.stop());
    }

    // Fast market steps, so a few seconds hold plenty of trading.
    m_sandbox = std::make_unique<SandboxProcess>(
        SandboxProcess::Options{stateDir,
                                QStringLiteral("demo"),
                                {},
                                {QStringLiteral("--market-tick-ms"), QStringLiteral("5")}});
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_user = std::make_unique<Http>(*m_sandbox);
    QVERIFY(signIn(*m_user, m_sandbox->demoUser(), m_sandbox->demoPassword()));
    m_other = std::make_unique<Http>(*m_sandbox); // still signed in: sessions are stored
    m_other->setCookie(otherCookie);

    m_okx.mainBody = okxKey();
    m_binance.mainBody = binanceKey();
    m_okx.main = addKey(*m_user, m_okx.mainBody);
    // The second key has an API key of its own, so the server holds two separate keys for this
    // user and exchange.
    m_okx.second = addKey(*m_user, secondKey(okxKey()));
    m_binance.main = addKey(*m_user, m_binance.mainBody);
    m_binance.second = addKey(*m_user, secondKey(binanceKey()));
    // The ids are checked together here, since the tests that follow sign with them and would
    // otherwise fail for reasons hard to trace.
    QVERIFY(m_okx.main > 0 && m_okx.second > 0 && m_binance.main > 0 && m_binance.second > 0);
}

void SandboxGridTest::cleanupTestCase()
{
    // A clean stop is part of the test: it shows that the server ends properly after all the
    // trading and refusals.
    if (m_sandbox)
        QVERIFY2(m_sandbox->stop(), "the sandbox did not stop cleanly on SIGTERM");
}

void SandboxGridTest::lifecycle_data()
{
    // The rows differ in what changes the arithmetic: contracts worth 0.01 coin against plain
    // coins, one or two price decimals, and the two exchanges' member names. Step amounts are in
    // coins in all of them.
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("market");
    QTest::addColumn<double>("stepAmount");
    QTest::addColumn<double>("ctVal");
    QTest::addColumn<int>("pricePrecision");

    QTest::newRow("okx perpetual") << kOkx << "BTC-USDT-SWAP" << 0.0002 << 0.01 << 1;
    QTest::newRow("okx spot") << kOkx << "ETH-USDT" << 0.01 << 1.0 << 2;
    QTest::newRow("binance") << kBinance << "BTCUSDT" << 0.001 << 1.0 << 2;
}

// Follows one strategy from create to delete. The order matters: the figures are checked while it
// is stopped, because they would move between two requests while it runs, and the history is
// compared before anything else trades on the same market.
void SandboxGridTest::lifecycle()
{
    QFETCH(QString, exchange);
    QFETCH(QString, market);
    QFETCH(double, stepAmount);
    QFETCH(double, ctVal);
    QFETCH(int, pricePrecision);
    const bool okx = isOkx(exchange);
    const Keys &k = keys(exchange);

    // Create: running at once, with its grid laid out around the base price.
    const double base = marketPrice(exchange, market);
    QVERIFY(base > 0);
    // The base is the ask read a moment ago, so the grid lies close around the market and fills
    // come soon.
    const QJsonObject config = gridConfig(exchange, market, base, stepAmount);
    const HttpReply created = bot(exchange, QStringLiteral("/v1/grid/create"),
                                  QJsonObject{{QStringLiteral("config"), config}});
    QCOMPARE(created.status, 200);
    QCOMPARE(created.object().value(QLatin1String("code")).toInt(-1), 0);
    const QJsonObject fresh = created.object().value(QLatin1String("data")).toObject();
    const QString key = fresh.value(QLatin1String("key")).toString();
    // The key must be 32 lower-case hexadecimal digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(key).hasMatch(),
             qPrintable(key));
    QCOMPARE(fresh.value(QLatin1String("status")).toInt(), 1);
    QCOMPARE(fresh.value(marketKey(exchange)).toString(), market);
    // The reply has to echo the config exactly, with nothing added, dropped or rounded.
    QCOMPARE(fresh.value(QLatin1String("config")).toObject(), config);
    QCOMPARE(fresh.value(QLatin1String("buyLiveN")).toInt(), 2);
    QCOMPARE(fresh.value(QLatin1String("sellLiveN")).toInt(), 2);
    QCOMPARE(fresh.value(QLatin1String("ctVal")).toDouble(), ctVal);
    QCOMPARE(fresh.value(QLatin1String("pricePrecision")).toInt(), pricePrecision);
    QVERIFY(number(fresh, QStringLiteral("currentBid")) <
            number(fresh, QStringLiteral("currentAsk")));

    // Listed for its own key only: not for the user's other key, not for another user.
    QVERIFY(contains(list(*m_user, exchange, k.main, k.mainBody), key));
    QVERIFY(!contains(list(*m_user, exchange, k.second, secondKey(k.mainBody)), key));
    QVERIFY(!contains(list(*m_other, exchange, k.otherUser, k.mainBody), key));
    // A strategy of someone else is answered exactly like one that does not exist, so a reply does
    // not reveal that the key is in use.
    QCOMPARE(
        bot(*m_other, exchange, k.otherUser, QStringLiteral("/v1/grid/detail"), byKey(key)).status,
        404);
    // The same user's second key cannot control it either: a strategy belongs to the key it was
    // made with.
    QCOMPARE(bot(*m_user, exchange, k.second, QStringLiteral("/v1/grid/stop"), byKey(key)).status,
             404);

    // Trading moves the figures.
    const QJsonObject traded =
        waitFor([&] { return detail(exchange, key); }, hasTraded, std::chrono::seconds(60));
    QVERIFY2(!traded.isEmpty(), "no matched pair within a minute of market steps");
    // Names are checked on a strategy that has traded, so the order lists and the report are
    // present under real use.
    for (const QString &name : kStrategyMembers)
        QVERIFY2(traded.contains(name), qPrintable(name));
    QVERIFY(traded.contains(marketKey(exchange)));

    // Stop: no live orders, and the fill-driven figures freeze.
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/stop"), byKey(key)).object(),
             QJsonObject({{QStringLiteral("code"), 0}}));
    const QJsonObject paused = detail(exchange, key);
    QCOMPARE(paused.value(QLatin1String("status")).toInt(), 0);
    QCOMPARE(paused.value(QLatin1String("buyLiveN")).toInt(), 0);
    QCOMPARE(paused.value(QLatin1String("sellLiveOrdIds")).toArray().size(), 0);
    QTest::qSleep(400); // some 80 market steps
    const QJsonObject later = detail(exchange, key);
    // Fills arriving after the stop would change the sums or the order lists. The position's gain
    // or loss is not compared, as it follows the market even for a stopped strategy.
    QCOMPARE(frozenFigures(later), frozenFigures(paused));

    // The figures agree with each other and with the orders they come from.
    const QJsonObject report = paused.value(QLatin1String("profitReport")).toObject();
    for (const QString &name : kReportMembers)
        QVERIFY2(report.value(name).isDouble(), qPrintable(name));
    const double buyAmount = number(report, QStringLiteral("buyAmount"));
    const double buyMoney = number(report, QStringLiteral("buyMoney"));
    const double sellAmount = number(report, QStringLiteral("sellAmount"));
    const double sellMoney = number(report, QStringLiteral("sellMoney"));
    const double fee = number(report, QStringLiteral("fee"));
    const double totalMoney = number(paused.value(QLatin1String("tradeStats")).toObject(),
                                     QStringLiteral("totalTradeMoney"));
    QVERIFY(near(totalMoney, buyMoney + sellMoney));
    // The fee is charged on the money of both sides at the ratio that gridConfig() set. Buys and
    // sells of 100 in total pay 0.02.
    QVERIFY(near(fee, 0.0002 * totalMoney));
    // Today's money is all of it, unless local midnight passed while the strategy traded.
    const double todayBuy = number(report, QStringLiteral("todayBuyMoney"));
    const double todaySell = number(report, QStringLiteral("todaySellMoney"));
    QVERIFY(near(todayBuy, buyMoney) || todayBuy < buyMoney);
    QVERIFY(near(todaySell, sellMoney) || todaySell < sellMoney);
    // Without a buy there is no average to work out, and the division would be by zero. The
    // reported average may be rounded to the market's decimals, so it may be off by one unit of
    // the last one: 0.1 with one decimal, 0.01 with two.
    if (buyAmount > 0)
        QVERIFY(std::abs(number(report, QStringLiteral("buyAvgPrice")) - buyMoney / buyAmount) <=
                std::pow(10.0, -pricePrecision));
    // Matched pairs cancel out, so what is left is the unmatched fills. Five buys and three sells
    // with two pairs matched leave three buys and one sell waiting, and five less three equals
    // three less one.
    QVERIFY(near(buyAmount - sellAmount, number(report, QStringLiteral("pendingBuyAmount")) -
                                             number(report, QStringLiteral("pendingSellAmount"))));

    const QStringList &names = okx ? kOkxOrderMembers : kBinanceOrderMembers;
    const QStringList &otherNames = okx ? kBinanceOrderMembers : kOkxOrderMembers;
    // The done lists hold the fills still waiting for their counterpart. Their money is summed to
    // take it out of the totals further down.
    double waitingBuyMoney = 0;
    double waitingSellMoney = 0;
    for (const QString &list :
         {QStringLiteral("doneBuyOrders"), QStringLiteral("doneSellOrders")}) {
        const bool buys = list == QLatin1String("doneBuyOrders");
        const QJsonArray orders = paused.value(list).toArray();
        QCOMPARE(
            orders.size(),
            paused.value(buys ? QLatin1String("doneBuyN") : QLatin1String("doneSellN")).toInt());
        // Starts at the largest possible time so that the first order passes. Each order may then
        // be as old as the one before it or older, so equal times are fine.
        qint64 newer = std::numeric_limits<qint64>::max();
        for (const QJsonValue &item : orders) {
            const QJsonObject order = item.toObject();
            for (const QString &name : names)
                QVERIFY2(order.contains(name), qPrintable(name));
            QVERIFY(!order.contains(otherNames.first()));
            const OrderFigures f = orderFigures(exchange, order, ctVal);
            // OKX writes the side in lower case and Binance in capitals, and the client is given
            // each in its own form.
            QCOMPARE(f.side,
                     QLatin1String(okx ? (buys ? "buy" : "sell") : (buys ? "BUY" : "SELL")));
            // Orders are filled whole, so each waiting fill has exactly the configured step amount
            // once contracts are turned into coins.
            QVERIFY(near(f.amount, stepAmount));
            // Grid buys sit below the base price, grid sells above it.
            QVERIFY(buys ? f.price < base : f.price > base);
            QVERIFY(f.time <= newer); // newest first
            newer = f.time;
            (buys ? waitingBuyMoney : waitingSellMoney) += f.price * f.amount;
        }
    }
    // Matched pairs gain exactly what the money in and out says once the waiting fills are
    // taken out, and the profit is that gain less the fees.
    const double matchedGain = sellMoney - buyMoney - waitingSellMoney + waitingBuyMoney;
    QVERIFY(matchedGain > 0);
    QVERIFY(near(number(report, QStringLiteral("profit")), matchedGain - fee));

    // History: every fill of the key on this market, newest first, in the exchange's names.
    const QJsonObject historyBody{{marketKey(exchange), market}, {QStringLiteral("limit"), 100000}};
    const HttpReply history = bot(exchange, QStringLiteral("/v1/grid/history"), historyBody);
    QCOMPARE(history.status, 200);
    const QJsonArray fills = history.object().value(QLatin1String("data")).toArray();
    QVERIFY(!fills.isEmpty() && fills.size() <= 500);
    double historyBuyMoney = 0;
    qint64 newer = std::numeric_limits<qint64>::max();
    for (const QJsonValue &item : fills) {
        const OrderFigures f = orderFigures(exchange, item.toObject(), ctVal);
        for (const QString &name : names)
            QVERIFY2(item.toObject().contains(name), qPrintable(name));
        QVERIFY(f.time <= newer);
        newer = f.time;
        if (f.side.compare(QLatin1String("buy"), Qt::CaseInsensitive) == 0)
            historyBuyMoney += f.price * f.amount;
    }
    // Below 500 the history is complete, and its buys must add up to the strategy's. This holds
    // because no other strategy has traded this market with this key yet. reportedNumbers() does
    // so on BTC-USDT-SWAP, but it runs later.
    if (fills.size() < 500)
        QVERIFY(near(historyBuyMoney, buyMoney));
    const HttpReply one =
        bot(exchange, QStringLiteral("/v1/grid/history"),
            QJsonObject{{marketKey(exchange), market}, {QStringLiteral("limit"), 1}});
    // A limit of 1 has to give the newest fill, not the oldest. The strategy is stopped, so no new
    // fill can come between the two requests.
    QCOMPARE(one.object().value(QLatin1String("data")).toArray(), QJsonArray{fills.first()});
    // The history belongs to the key: another user's key of the same exchange has none.
    QCOMPARE(bot(*m_other, exchange, k.otherUser, QStringLiteral("/v1/grid/history"), historyBody)
                 .object()
                 .value(QLatin1String("data"))
                 .toArray()
                 .size(),
             0);

    // Start again: the grid is back.
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/start"), byKey(key)).object(),
             QJsonObject({{QStringLiteral("code"), 0}}));
    const QJsonObject restarted = detail(exchange, key);
    QCOMPARE(restarted.value(QLatin1String("status")).toInt(), 1);
    // The live orders are laid out again at once, two a side as configured.
    QCOMPARE(restarted.value(QLatin1String("buyLiveOrdIds")).toArray().size(), 2);

    // Update: the new config is answered and the grid follows it.
    const QJsonObject newConfig = gridConfig(exchange, market, base, stepAmount * 2, 3, 0.001);
    const HttpReply updated =
        bot(exchange, QStringLiteral("/v1/grid/update"),
            QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("config"), newConfig}});
    QCOMPARE(updated.status, 200);
    const QJsonObject afterUpdate = updated.object().value(QLatin1String("data")).toObject();
    QCOMPARE(afterUpdate.value(QLatin1String("key")).toString(), key);
    QCOMPARE(afterUpdate.value(QLatin1String("config")).toObject(), newConfig);
    QCOMPARE(afterUpdate.value(QLatin1String("status")).toInt(), 1);
    // The counts go from two to three a side, which shows that the running grid was laid out anew
    // and not just its stored config replaced.
    QCOMPARE(afterUpdate.value(QLatin1String("buyLiveN")).toInt(), 3);
    QCOMPARE(afterUpdate.value(QLatin1String("sellLiveN")).toInt(), 3);
    // Asked for again in a separate request, in case the update merely echoed what it was sent.
    QCOMPARE(detail(exchange, key).value(QLatin1String("config")).toObject(), newConfig);

    // Delete: gone for every request; its fills stay in the key's history.
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/delete"), byKey(key)).object(),
             QJsonObject({{QStringLiteral("code"), 0}}));
    // Deleting a second time is refused like the rest, so delete does not report success for
    // something already gone.
    for (const char *path :
         {"/v1/grid/detail", "/v1/grid/start", "/v1/grid/stop", "/v1/grid/delete"}) {
        const HttpReply reply = bot(exchange, QLatin1String(path), byKey(key));
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.error(), QStringLiteral("策略不存在或已删除"));
    }
    QVERIFY(!contains(list(*m_user, exchange, k.main, k.mainBody), key));
    // The history outlives the strategy, because the fills are kept for the key and market.
    QVERIFY(!bot(exchange, QStringLiteral("/v1/grid/history"), historyBody)
                 .object()
                 .value(QLatin1String("data"))
                 .toArray()
                 .isEmpty());
}

void SandboxGridTest::reportedNumbers_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("market");
    QTest::addColumn<double>("stepAmount");

    QTest::newRow("okx perpetual") << kOkx << "BTC-USDT-SWAP" << 0.0002;
    QTest::newRow("binance") << kBinance << "ETHUSDT" << 0.01;
}

// Checks the numbers as they appear in the JSON: a client that prints them must not show long
// tails of decimals or a minus zero. The replies to create, list, detail and history are each
// searched by noisyNumbers().
void SandboxGridTest::reportedNumbers()
{
    QFETCH(QString, exchange);
    QFETCH(QString, market);
    QFETCH(double, stepAmount);

    // Ratios as the form sends them: its percents divided by 100, with the binary noise that
    // leaves (0.07 / 100 is 0.0007000000000000001).
    const double base = marketPrice(exchange, market);
    QVERIFY(base > 0);
    QJsonObject config = gridConfig(exchange, market, base, stepAmount, 2, 0.07 / 100);
    config.insert(QStringLiteral("profitRatio"), 0.14 / 100);
    config.insert(QStringLiteral("feeRatio"), 0.035 / 100);
    const HttpReply created = bot(exchange, QStringLiteral("/v1/grid/create"),
                                  QJsonObject{{QStringLiteral("config"), config}});
    QCOMPARE(created.status, 200);
    // The whole reply is searched, not just the config, so prices and report figures worked out
    // from the noisy ratios are covered too.
    QCOMPARE(noisyNumbers(created.json), QStringList());
    const QJsonObject fresh = created.object().value(QLatin1String("data")).toObject();
    const QString key = fresh.value(QLatin1String("key")).toString();
    const QJsonObject echoed = fresh.value(QLatin1String("config")).toObject();
    // QCOMPARE allows a tiny difference between doubles, so these lines check that the ratio kept
    // its value. That the noise is gone is shown by the search of the reply above.
    QCOMPARE(number(echoed, QStringLiteral("stepRatio")), 0.0007);
    QCOMPARE(number(echoed, QStringLiteral("profitRatio")), 0.0014);
    QCOMPARE(number(echoed, QStringLiteral("feeRatio")), 0.00035);

    // Sums of fills and fees, the position's gain or loss, and what the history reports.
    const QJsonObject traded =
        waitFor([&] { return detail(exchange, key); }, hasTraded, std::chrono::seconds(60));
    QVERIFY2(!traded.isEmpty(), "no matched pair within a minute of market steps");
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/stop"), byKey(key)).status, 200);
    const Keys &k = keys(exchange);
    const HttpReply listed = bot(exchange, QStringLiteral("/v1/grid/list"), apiKeyData(k.mainBody));
    // The status is checked before each search, because a refusal has few numbers in it and would
    // pass as free of noise.
    QCOMPARE(listed.status, 200);
    QCOMPARE(noisyNumbers(listed.json), QStringList());
    const HttpReply shown = bot(exchange, QStringLiteral("/v1/grid/detail"), byKey(key));
    QCOMPARE(shown.status, 200);
    QCOMPARE(noisyNumbers(shown.json), QStringList());
    const HttpReply history =
        bot(exchange, QStringLiteral("/v1/grid/history"),
            QJsonObject{{marketKey(exchange), market}, {QStringLiteral("limit"), 500}});
    QCOMPARE(history.status, 200);
    QCOMPARE(noisyNumbers(history.json), QStringList());
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/delete"), byKey(key)).status, 200);
}

// Each row starts from a valid config and spoils it, by leaving a member out or replacing some.
// The error text is compared in full, so a row also fixes which check answers when a value breaks
// more than one rule.
void SandboxGridTest::configRefused_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("drop");        // a key taken out of the valid config
    QTest::addColumn<QJsonObject>("changes"); // members replaced in it
    QTest::addColumn<QString>("error");

    // Fills the columns in order. The texts are turned from UTF-8 here, so the rows can use plain
    // literals.
    auto row = [](const char *name, const QString &exchange, const QString &drop,
                  const QJsonObject &changes, const char *error) {
        QTest::newRow(name) << exchange << drop << changes << QString::fromUtf8(error);
    };
    auto set = [](const char *name, const QJsonValue &value) {
        return QJsonObject{{QLatin1String(name), value}};
    };
    // For rows that leave nothing out: no member of a config has this name, so removing it does
    // nothing.
    const QString none;
    // The texts speak the form's words and units: the client shows them as they are.
    row("okx, no instId", kOkx, QStringLiteral("instId"), {}, "请填写交易对");
    row("binance, no symbol", kBinance, QStringLiteral("symbol"), {}, "请填写交易对");
    row("binance, OKX instrument", kBinance, none, set("symbol", "BTC-USDT-SWAP"),
        "交易对格式不正确，请填写 BTCUSDT 这样的币安交易对");
    row("binance, lower case", kBinance, none, set("symbol", "btcusdt"),
        "交易对格式不正确，请填写 BTCUSDT 这样的币安交易对");
    row("okx, Binance symbol", kOkx, none, set("instId", "BTCUSDT"),
        "交易对格式不正确，请填写 BTC-USDT-SWAP 或 BTC-USDT 这样的 OKX 交易对");
    // The symbol has the right form here, and it is the market itself that is not offered. The
    // rows before it fail on the form.
    row("binance, unknown coin", kBinance, none, set("symbol", "NOPEUSDT"),
        "暂不支持交易对 NOPEUSDT");
    row("okx, unknown quote", kOkx, none, set("instId", "BTC-EUR-SWAP"),
        "暂不支持交易对 BTC-EUR-SWAP");
    // SPOT is an allowed type but contradicts the -SWAP instrument of the valid config, while
    // FUTURES in the next row is not a type at all.
    row("okx, spot type on a perpetual", kOkx, none, set("instType", "SPOT"),
        "类型 SPOT 与交易对 BTC-USDT-SWAP 不符");
    row("okx, odd type", kOkx, none, set("instType", "FUTURES"), "类型只能是 SWAP 或 SPOT");
    // A price that arrives as text is refused even though it would read as a number.
    row("price as text", kBinance, none, set("basePrice", "65000"), "基准价必须是数字");
    row("no fee", kOkx, QStringLiteral("feeRatio"), {}, "手续费必须是数字");
    row("base price 0", kBinance, none, set("basePrice", 0), "基准价必须大于 0");
    row("negative min price", kOkx, none, set("minPrice", -1), "最低价必须大于 0");
    row("no step amount", kBinance, none, set("stepAmount", 0), "单格数量必须大于 0");
    // Both bounds are changed at once. Raising just the lower one to 70000 would still leave it
    // under the valid config's 97500.
    row("min above max", kOkx, none,
        QJsonObject{{QStringLiteral("minPrice"), 70000}, {QStringLiteral("maxPrice"), 60000}},
        "最低价必须低于最高价");
    row("min equals max", kBinance, none,
        QJsonObject{{QStringLiteral("minPrice"), 65000}, {QStringLiteral("maxPrice"), 65000}},
        "最低价必须低于最高价");
    // The valid range runs from 32500 to 97500, so 99000 is just outside it.
    row("base outside range", kOkx, none, set("basePrice", 99000), "基准价须在最低价与最高价之间");
    row("step 0", kBinance, none, set("stepRatio", 0), "网格步长须在 0.01% 到 50% 之间");
    // The upper limit itself is not allowed: 0.5 is exactly 50% and is refused. The fee works the
    // same way, where 0.01 is exactly 1%.
    row("step half the price", kOkx, none, set("stepRatio", 0.5), "网格步长须在 0.01% 到 50% 之间");
    row("negative profit ratio", kBinance, none, set("profitRatio", -0.01),
        "止盈比例须在 0.01% 到 50% 之间");
    // A count with a fraction is refused, not rounded to 2 or 3.
    row("fractional order count", kOkx, none, set("orderNum", 2.5),
        "单边挂单数须为 1 到 50 之间的整数");
    row("no orders", kBinance, none, set("orderNum", 0), "单边挂单数须为 1 到 50 之间的整数");
    // One more than the largest count allowed.
    row("too many orders", kOkx, none, set("orderNum", 51), "单边挂单数须为 1 到 50 之间的整数");
    row("negative fee", kBinance, none, set("feeRatio", -0.0001), "手续费须低于 1%，且不能为负");
    row("fee of one percent", kOkx, none, set("feeRatio", 0.01), "手续费须低于 1%，且不能为负");
    // Every price and amount has a bound, so no figure of the grid becomes infinite.
    row("base price near the largest double", kBinance, none, set("basePrice", 1.79e308),
        "基准价不能大于 1000000000");
    // One above the limit, which pins the bound itself. The far larger values in the rows around
    // it show that the size is checked before the comparison with the other prices.
    row("max price above a billion", kOkx, none, set("maxPrice", 1000000001.0),
        "最高价不能大于 1000000000");
    row("min price above a billion", kBinance, none, set("minPrice", 2e9),
        "最低价不能大于 1000000000");
    row("step amount above a billion", kOkx, none, set("stepAmount", 1e10),
        "单格数量不能大于 1000000000");
}

// Sends the spoiled config to create and to update. Neither may leave a trace: the number of
// strategies stays the same after the create, and the strategy keeps its config after the update.
void SandboxGridTest::configRefused()
{
    QFETCH(QString, exchange);
    QFETCH(QString, drop);
    QFETCH(QJsonObject, changes);
    QFETCH(QString, error);

    const QString market =
        isOkx(exchange) ? QStringLiteral("BTC-USDT-SWAP") : QStringLiteral("BTCUSDT");
    // The row's changes are written against these values, so altering the base price or the step
    // amount here can change which error a row gets.
    const QJsonObject valid = gridConfig(exchange, market, 65000, 0.001);
    QJsonObject config = valid;
    // Members are removed first and replaced afterwards, so a row could do both without losing its
    // replacement.
    config.remove(drop);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        config.insert(it.key(), it.value());
    const Keys &k = keys(exchange);
    // The count is compared with itself and not with 0, because other tests share this server and
    // key.
    const qsizetype before = list(*m_user, exchange, k.main, k.mainBody).size();

    const HttpReply created = bot(exchange, QStringLiteral("/v1/grid/create"),
                                  QJsonObject{{QStringLiteral("config"), config}});
    QCOMPARE(created.status, 400);
    QCOMPARE(created.error(), error);
    QCOMPARE(list(*m_user, exchange, k.main, k.mainBody).size(), before);

    // An update is checked the same way and leaves the strategy as it was.
    const QJsonObject made = bot(exchange, QStringLiteral("/v1/grid/create"),
                                 QJsonObject{{QStringLiteral("config"), valid}})
                                 .object()
                                 .value(QLatin1String("data"))
                                 .toObject();
    const QString key = made.value(QLatin1String("key")).toString();
    QVERIFY(!key.isEmpty());
    // The same spoiled config is sent for an existing strategy, so the checks of update cannot
    // fall behind those of create.
    const HttpReply updated =
        bot(exchange, QStringLiteral("/v1/grid/update"),
            QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("config"), config}});
    QCOMPARE(updated.status, 400);
    QCOMPARE(updated.error(), error);
    QCOMPARE(detail(exchange, key).value(QLatin1String("config")).toObject(), valid);
    // Each row removes the strategy it made. Left in place, they would pile up against the 50 a
    // key may have, and creates would begin to fail.
    QCOMPARE(bot(exchange, QStringLiteral("/v1/grid/delete"), byKey(key)).status, 200);
}

void SandboxGridTest::requestRefused_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    // Well-formed, so it passes as a key and fails at the lookup.
    const QJsonObject unknown = byKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    const QJsonObject config = gridConfig(kOkx, QStringLiteral("BTC-USDT-SWAP"), 65000, 0.001);
    for (const QString &exchange : {kOkx, kBinance}) {
        const QByteArray tag = exchange.toLatin1() + ", ";
        // These actions take nothing but a key, so both exchanges and all four share the same pair
        // of refusals: 400 when it is missing and 404 when it is unknown.
        for (const char *action : {"detail", "start", "stop", "delete"}) {
            const QString path = QStringLiteral("/v1/grid/") + QLatin1String(action);
            QTest::newRow(tag + action + " without key")
                << exchange << path << QJsonObject() << 400 << "缺少策略标识";
            QTest::newRow(tag + action + " of an unknown strategy")
                << exchange << path << unknown << 404 << "策略不存在或已删除";
        }
        QTest::newRow(tag + "list without apiKey")
            << exchange << "/v1/grid/list" << QJsonObject() << 400 << "缺少 API Key";
        // The request is signed for the main key but names another API key. It is an OKX one in
        // both rounds, and it matches neither exchange's main key.
        QTest::newRow(tag + "list of another api key")
            << exchange << "/v1/grid/list" << apiKeyData(secondKey(okxKey())) << 403
            << "API Key 与所选密钥不符";
        // The config is present but is text instead of an object, and that counts as missing.
        QTest::newRow(tag + "create without config")
            << exchange << "/v1/grid/create"
            << QJsonObject{{QStringLiteral("config"), QStringLiteral("BTC")}} << 400
            << "缺少策略参数";
        // The config is an OKX one in both rounds. That does no harm for Binance, as the missing
        // key is answered first.
        QTest::newRow(tag + "update without key")
            << exchange << "/v1/grid/update" << QJsonObject{{QStringLiteral("config"), config}}
            << 400 << "缺少策略标识";
        const QString marketName = marketKey(exchange);
        QTest::newRow(tag + "history without market")
            << exchange << "/v1/grid/history" << QJsonObject{{QStringLiteral("limit"), 50}} << 400
            << "缺少交易对";
        for (const QJsonValue &limit :
             {QJsonValue(0), QJsonValue(-5), QJsonValue(2.5), QJsonValue(QStringLiteral("50"))}) {
            // The value goes into the row's name as compact JSON in an array, so the names stay
            // distinct and show the type: [0] for a number, ["50"] for text.
            QTest::newRow(tag + "history, limit " +
                          QJsonDocument(QJsonArray{limit}).toJson(QJsonDocument::Compact))
                << exchange << "/v1/grid/history"
                << QJsonObject{{marketName, QStringLiteral("BTCUSDT")},
                               {QStringLiteral("limit"), limit}}
                << 400 << "条数须为大于 0 的整数";
        }
    }
    // The config is valid for OKX, so nothing but the unknown key can be the reason for the
    // refusal. For that exchange alone such a config is at hand.
    QTest::newRow("okx, update of an unknown strategy")
        << kOkx << "/v1/grid/update"
        << QJsonObject{{QStringLiteral("key"), unknown.value(QLatin1String("key"))},
                       {QStringLiteral("config"), config}}
        << 404 << "策略不存在或已删除";
}

// Sends the row's data as it stands, signed with the exchange's main key, so the envelope is in
// order and the refusal comes from the data.
void SandboxGridTest::requestRefused()
{
    QFETCH(QString, exchange);
    QFETCH(QString, path);
    QFETCH(QJsonObject, data);
    QFETCH(int, status);
    QFETCH(QString, error);

    const HttpReply reply = bot(exchange, path, data);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.error(), error);
}

// Runs a server of its own twice on one directory. The first run trades, stops one strategy and
// shuts down while another still runs, and the second must show the same two strategies and the
// same figures.
void SandboxGridTest::survivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.path() + QStringLiteral("/state");
    // A fixed password is given to both runs, so the sign-in works the same way after the restart.
    const QString password = QStringLiteral("restart-test-password");
    const QStringList fast{QStringLiteral("--market-tick-ms"), QStringLiteral("2")};
    const QString market = QStringLiteral("ETHUSDT");

    QString key;
    QJsonObject before;
    qint64 keyId = -1;
    {
        SandboxProcess sandbox(
            SandboxProcess::Options{state, QStringLiteral("demo"), password, fast});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        Http http(sandbox);
        QVERIFY(signIn(http, QStringLiteral("demo"), password));
        keyId = addKey(http, binanceKey());
        QVERIFY(keyId > 0);
        // The short form of bot() talks to the shared server, so this one binds the local client
        // and key.
        auto call = [&](const QString &path, const QJsonObject &data) {
            return bot(http, kBinance, keyId, path, data);
        };
        // Reads the price as marketPrice() does but leaves the strategy in place. It is the one
        // still running at shutdown, and the second of the two listed afterwards.
        const double price =
            number(call(QStringLiteral("/v1/grid/create"),
                        QJsonObject{{QStringLiteral("config"), gridConfig(kBinance, market, 1, 1)}})
                       .object()
                       .value(QLatin1String("data"))
                       .toObject(),
                   QStringLiteral("currentAsk"));
        QVERIFY(price > 0);
        const QJsonObject made =
            call(QStringLiteral("/v1/grid/create"),
                 QJsonObject{{QStringLiteral("config"), gridConfig(kBinance, market, price, 0.01)}})
                .object()
                .value(QLatin1String("data"))
                .toObject();
        key = made.value(QLatin1String("key")).toString();
        QVERIFY(!key.isEmpty());
        const QJsonObject traded = waitFor(
            [&] {
                return call(QStringLiteral("/v1/grid/detail"), byKey(key))
                    .object()
                    .value(QLatin1String("data"))
                    .toObject();
            },
            hasTraded, std::chrono::seconds(60));
        QVERIFY(!traded.isEmpty());
        // Stopping comes before the reading that is kept. A running strategy would go on trading
        // until shutdown, and its figures could not be compared.
        QCOMPARE(call(QStringLiteral("/v1/grid/stop"), byKey(key)).status, 200);
        before = call(QStringLiteral("/v1/grid/detail"), byKey(key))
                     .object()
                     .value(QLatin1String("data"))
                     .toObject();
        // The other strategy still runs, with the market stepping every 2 ms, when the server is
        // told to stop.
        QVERIFY2(sandbox.stop(), "the sandbox did not stop cleanly while its market ran");
    }

    // Built after the block above has ended, so the first process is gone before this one opens
    // its state.
    SandboxProcess again(SandboxProcess::Options{state, QStringLiteral("demo"), password, fast});
    QVERIFY2(again.start(), qPrintable(again.errorString()));
    Http http(again);
    QVERIFY(signIn(http, QStringLiteral("demo"), password));
    // The key's id from the first run is used again, so the stored keys have to come back under
    // their old ids.
    const HttpReply listed =
        bot(http, kBinance, keyId, QStringLiteral("/v1/grid/list"), apiKeyData(binanceKey()));
    const QJsonArray strategies = listed.object().value(QLatin1String("data")).toArray();
    QCOMPARE(strategies.size(), 2);
    QVERIFY(contains(strategies, key));
    const QJsonObject after =
        bot(http, kBinance, keyId, QStringLiteral("/v1/grid/detail"), byKey(key))
            .object()
            .value(QLatin1String("data"))
            .toObject();
    // A stopped strategy must not start by itself when the server does.
    QCOMPARE(after.value(QLatin1String("status")).toInt(), 0);
    QCOMPARE(after.value(QLatin1String("config")), before.value(QLatin1String("config")));
    // The market moves on after the restart, so the comparison again leaves out the figure that
    // follows the price.
    QCOMPARE(frozenFigures(after), frozenFigures(before));
    QVERIFY(again.stop());
}

void SandboxGridTest::capsAndDeletedKey()
{
    // The caps a key and a user have, per bot.
    constexpr int kPerKey = 50;
    // These repeat the server's limits, and the error texts below contain the same two numbers.
    // Changing a limit means changing both.
    constexpr int kPerUser = 200;

    // A server with no strategies yet, since those of the shared user would count towards the
    // caps.
    SandboxProcess sandbox;
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    QVERIFY(signIn(http, sandbox.demoUser(), sandbox.demoPassword()));
    QList<qint64> keyIds;
    // 200 / 50 gives four keys, the fewest that can fill the user's cap with each of them full.
    for (int i = 0; i < kPerUser / kPerKey; ++i) {
        QJsonObject body = okxKey();
        // Each key gets an API key of its own, numbered from 0 to 3.
        body.insert(QStringLiteral("api_key"), QStringLiteral("okx-api-key-cap-%1").arg(i));
        keyIds.append(addKey(http, body));
        QVERIFY(keyIds.back() > 0);
    }
    // One config serves all the creates, so equal strategies under one key are accepted and the
    // count is the limit that matters.
    const QJsonObject config{
        {QStringLiteral("config"), gridConfig(kOkx, QStringLiteral("BTC-USDT"), 1, 1)}};
    auto create = [&](qint64 keyId) {
        return bot(http, kOkx, keyId, QStringLiteral("/v1/grid/create"), config);
    };

    // Fills all four keys. A cap that was too low would show here as a create that fails early.
    for (const qint64 keyId : keyIds) {
        for (int i = 0; i < kPerKey; ++i)
            QCOMPARE(create(keyId).status, 200);
    }
    // Both caps are reached at this point, with 50 on the key and 200 for the user. The answer
    // names the key's cap, so that one has to be checked first.
    const HttpReply keyFull = create(keyIds.front());
    QCOMPARE(keyFull.status, 409);
    QCOMPARE(keyFull.error(),
             QStringLiteral("该 API 密钥下的策略已达上限 50 个，请先删除不再使用的策略"));
    // A fifth key without strategies is far from its own cap, so the refusal can come from the
    // user's cap alone.
    QJsonObject another = okxKey();
    another.insert(QStringLiteral("api_key"), QStringLiteral("okx-api-key-cap-more"));
    const qint64 more = addKey(http, another);
    QVERIFY(more > 0);
    const HttpReply userFull = create(more);
    QCOMPARE(userFull.status, 409);
    QCOMPARE(userFull.error(), QStringLiteral("账户的策略已达上限 200 个，请先删除不再使用的策略"));

    // A deleted key's strategies stop and go with it at once: the very next create has room.
    QCOMPARE(http.del("/cfapi/torvane/keys/" + std::to_string(keyIds.front())).status, 200);
    // The same create that was just refused now succeeds, without waiting in between.
    QCOMPARE(create(more).status, 200);
}

QTEST_GUILESS_MAIN(SandboxGridTest)
#include "sandbox_grid_test.moc"
