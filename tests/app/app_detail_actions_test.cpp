// The start, pause and delete buttons of the grid (both exchanges) and DCA detail screens: while
// the strategy's action waits for its reply, more presses send nothing, ask nothing and show
// nothing; a failed reply keeps the screen, after which the next press acts again, and a good one
// closes it handing back its text.
#include "support/grid_support.h"

#include "app/dca/dca_detail_page.h"
#include "app/grid/grid_detail_body.h"
#include "app/theme/app_theme.h"

#include <QLabel>
#include <QPointer>

#include <future>

using namespace Qt::StringLiterals;

namespace {

// Presses the action buttons of real detail screens while the server holds back the action's
// reply, then checks how many requests, dialogs and messages came of it. The data function crosses
// both kinds of screen, both exchanges, three actions and two outcomes into 24 rows, and
// detailPage() builds the screen for each. The test waits until the first load has finished,
// presses three times, releases the reply through a promise and follows either the closing of the
// screen or the announced failure. The release has to come after the third press, as that press is
// meant to land while the request is pending.
enum class Kind { grid, dca };

// The strategy a list hands over to the detail screen, paused or running.
QJsonObject listedStrategy(Kind kind, bool okx, int status)
{
    const QString market = okx ? u"BTC-USDT-SWAP"_s : u"BTCUSDT"_s;
    if (kind == Kind::grid)
        return strategyJson(u"s1"_s, market, status);
    // A DCA config names its market instId on OKX and symbol on Binance, so the field changes
    // along with the exchange.
    return QJsonObject{
        {u"key"_s, u"s1"_s},
        {u"strategyType"_s, u"dca"_s},
        {u"status"_s, status},
        {u"detail"_s,
         QJsonObject{{u"config"_s, QJsonObject{{okx ? u"instId"_s : u"symbol"_s, market}}}}},
    };
}

// The DCA page is handed its key here, but the grid page gets just the exchange. The caller
// therefore has to put the matching key into the window before opening the screen.
Screen *detailPage(Kind kind, bool okx, int status)
{
    const QJsonObject listed = listedStrategy(kind, okx, status);
    if (kind == Kind::dca) {
        const ApiKey key = okx ? gridKey(u"okx-1"_s, u"okx"_s, u"OKX main"_s)
                               : gridKey(u"bn-1"_s, u"binance"_s, u"BN main"_s);
        return new DcaDetailPage(key, DCAStrategy::fromJson(listed), nullptr, ApiClient::shared());
    }
    const Strategy strategy = Strategy::fromJson(listed);
    return new GridDetailBody(okx ? Exchange::okx : Exchange::binance, strategy, nullptr,
                              ApiClient::shared());
}

} // namespace

class DetailActionsTest final : public QObject
{
    Q_OBJECT

private:
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    void init() { server.server.clearRequests(); }

    void aSecondPressWaitsForTheReply_data()
    {
        // The kind travels as an int, which needs no metatype declaration, and is turned back into
        // Kind by the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        struct Press
        {
            const char *name;
            const char *button;
            const char *action;
        };
        // What the user calls pause is stop in both the button's name and the request path.
        const Press presses[] = {{"start", "startButton", "start"},
                                 {"pause", "stopButton", "stop"},
                                 {"delete", "deleteButton", "delete"}};
        for (const Kind kind : {Kind::grid, Kind::dca}) {
            for (const bool okx : {false, true}) {
                for (const Press &press : presses) {
                    for (const bool fails : {true, false}) {
                        const QString row = u"%1, %2 %3, %4"_s.arg(
                            kind == Kind::grid ? u"grid"_s : u"DCA"_s,
                            okx ? u"OKX"_s : u"Binance"_s, QLatin1String(press.name),
                            fails ? u"refused"_s : u"done"_s);
                        QTest::newRow(qPrintable(row))
                            << int(kind) << okx << QString::fromLatin1(press.button)
                            << QString::fromLatin1(press.action) << fails;
                    }
                }
            }
        }
    }

    void aSecondPressWaitsForTheReply()
    {
        QFETCH(int, kind);
        QFETCH(bool, okx);
        QFETCH(QString, button);
        QFETCH(QString, action);
        QFETCH(bool, fails);
        const Kind screen = Kind(kind);
        // Pause needs a running strategy; start and delete are tried on a paused one.
        const bool running = action == QLatin1String("stop");
        // Pause and delete ask for confirmation, while start sends its request at once.
        const bool asks = action != QLatin1String("start");
        const QString kindPath = screen == Kind::grid ? u"/v1/grid/"_s : u"/v1/dca/"_s;
        const QString prefix = okx ? u"/okxbot"_s : u"/bnbot"_s;
        // For example, pausing a grid on OKX gives /okxbot/v1/grid/stop.
        const QString actionPath = prefix + kindPath + action;
        server.onBot(prefix + kindPath + u"detail"_s, okReply(QJsonObject{{u"currentAsk"_s, 200}}));
        std::promise<void> release;
        // The refusal comes with HTTP status 200 and an error field, so the screen has to find the
        // failure in the body.
        CannedReply held = CannedReply::json(
            200, fails ? QJsonObject{{u"error"_s, u"exchange refused"_s}} : okReply());
        held.heldUntil = release.get_future().share();
        server.server.on(u"POST"_s, actionPath, held);

        TestWindow w;
        if (okx)
            w.keys().setOkxKey(gridKey(u"okx-1"_s, u"okx"_s, u"OKX main"_s));
        else
            w.keys().setBnKey(gridKey(u"bn-1"_s, u"binance"_s, u"BN main"_s));
        w.show();
        // A QPointer, because a successful action closes the screen and the pointer must turn null
        // if the page is deleted with it.
        const QPointer<Screen> page = detailPage(screen, okx, running ? 1 : 0);
        const std::shared_ptr<OpenedScreen> outcome = openScreen(w, page);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(page.data(), u"detailPrice"_s)->text(),
                                  u"$200.00"_s, kWaitMs);
        // The price shows that the detail arrived, and an idle client that nothing else is
        // pending. From here on, waiting for idle is waiting for the action's own request.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        const auto dialogs = [&w]() {
            return w.window.findChildren<QWidget *>(u"confirmDialog"_s).size();
        };
        const auto press = [&]() {
            tap(child(page.data(), button));
        };
        // Answers the one question the press asked, if its action asks one.
        const auto confirmIfAsked = [&]() {
            // Returns true at once for start. For the others it returns false if no dialog opens
            // in time or if more than one is open, and otherwise confirms and waits for the dialog
            // to close.
            if (!asks)
                return true;
            if (!QTest::qWaitFor([&]() { return dialogs() > 0; }, kWaitMs) || dialogs() != 1)
                return false;
            tap(child(child(&w.window, u"confirmDialog"_s), u"dialogConfirm"_s));
            return QTest::qWaitFor([&]() { return dialogs() == 0; }, kWaitMs);
        };

        // A double press: one question at most, one request.
        press();
        press();
        QVERIFY2(confirmIfAsked(), qPrintable(u"%1 questions"_s.arg(dialogs())));
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(actionPath).size(), 1, kWaitMs);
        // A press while the request waits asks nothing either.
        press();
        // Handles the events the press has queued, so a dialog it opened by mistake would be there
        // to count.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs(), 0);
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        // Nothing signals that a second request was not sent, so this leaves a short fixed time
        // for one to show up before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(server.server.requestsTo(actionPath).size(), 1);
        QCOMPARE(dialogs(), 0);
        if (!fails) {
            QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
            const QString done = action == QLatin1String("start")  ? u"策略已启动"_s
                                 : action == QLatin1String("stop") ? u"策略已暂停"_s
                                                                   : u"策略已删除"_s;
            // The text goes back to whoever opened the screen, which is why this window's own log
            // stays empty.
            QCOMPARE(outcome->result, std::optional(done));
            QCOMPARE(w.log.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.log.all(), QStringList{u"exchange refused"_s}, kWaitMs);
        QVERIFY(!outcome->done);

        // The reply is in: the next press acts again.
        server.server.on(u"POST"_s, actionPath,
                         CannedReply::json(200, QJsonObject{{u"error"_s, u"exchange refused"_s}}));
        // The route now answers without being held, so this press runs to its end, and the same
        // refusal is announced a second time.
        press();
        QVERIFY(confirmIfAsked());
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(actionPath).size(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.log.count(), 2, kWaitMs);
        // Lets the client finish before the window and the page go away.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }
};

QTEST_MAIN(DetailActionsTest)
#include "app_detail_actions_test.moc"
