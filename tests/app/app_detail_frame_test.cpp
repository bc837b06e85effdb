// The detail frame on its own, under a small screen that shows the price it loaded: an action
// that keeps the screen announces its text and reloads, and a reload started while another runs
// wins over it.
#include "support/grid_support.h"

#include "app/strategy/detail_frame.h"
#include "app/theme/app_theme.h"

#include <QLabel>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// Tests the base class of the detail screens through PriceScreen, a minimal subclass that turns
// the loaded price into the text of one label. The frame calls fetch() for each load, applies the
// records it returns and then has updateViews() redraw the label. FrameScreen opens such a screen
// in a window with a Binance key, and the tests steer it through start() and reload() while the
// server counts or holds the detail requests.
const QString kDetail = QStringLiteral("/bnbot/v1/grid/detail");
const QString kStrategyKey = QStringLiteral("k-frame");

class PriceScreen final : public DetailFrame
{
public:
    // Reloading by timer is set to an hour, so within a test the detail requests come from opening
    // the screen, from an action or from an explicit reload, and they can be counted exactly.
    PriceScreen()
        : DetailFrame(Setup{.exchange = Exchange::binance,
                            .strategyKey = kStrategyKey,
                            .accent = AppTheme::dark().colors.accent,
                            .reloadEvery = 1h,
                            .backArrowPx = 16},
                      ApiClient::shared(), nullptr)
        , m_price(new QLabel)
    {
        setMainView(m_price);
        redraw();
    }

    using DetailFrame::reload;

    void start()
    {
        // Without a question the request goes out at once, and with closes set to false success
        // has to be announced here instead of being handed back on closing.
        runAction(Action{.call = &BotApi::startStrategy,
                         .question = std::nullopt,
                         .doneText = QStringLiteral("策略已启动"),
                         .failText = QStringLiteral("启动策略失败"),
                         .closes = false});
    }

    [[nodiscard]] QString price() const { return m_price->text(); }

private:
    QCoro::Task<Update> fetch(QString keyId) override
    {
        const StrategyDetailReply reply =
            co_await fetchReply(service().getDetail(keyId, kStrategyKey), QStringLiteral("failed"),
                                [](const QJsonObject &answer, const QString &fallback) {
                                    return strategyDetailOf(answer, fallback, kStrategyKey);
                                });
        if (!reply.ok())
            co_return Update::failure(*reply.error);
        // The new price is not stored here but wrapped in a function for the frame to run. That
        // lets the frame drop the result of a load that a newer one has overtaken. The value is
        // copied into the function because the reply ends with this coroutine.
        co_return Update{.records = [this, ask = reply.records.currentAsk]() { m_ask = ask; },
                         .error = std::nullopt};
    }
    [[nodiscard]] QString mainTitle() const override { return QStringLiteral("price"); }
    // QString::number() writes a whole double without decimals, so 7.0 reads "7", as the tests
    // expect.
    void updateViews() override { m_price->setText(QString::number(m_ask)); }

    QLabel *m_price;
    double m_ask = 0;
};

struct FrameScreen
{
    FrameScreen()
    {
        w.keys().setBnKey(
            gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")));
        w.show();
        // Made once the window is shown: its first load reads the keys of the window it is in.
        page = new PriceScreen;
        outcome = openScreen(w, page);
    }

    // Declared before the page and the outcome, so it is destroyed after them.
    TestWindow w;
    QPointer<PriceScreen> page;
    std::shared_ptr<OpenedScreen> outcome;
};

} // namespace

class DetailFrameTest final : public QObject
{
    Q_OBJECT

private:
    GridServer grid;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(grid.server.baseUrl(), grid.cookies);
    }

    void init()
    {
        // Waits before clearing, so that a request still under way from the previous test is not
        // counted in the next one.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        grid.server.clearRequests();
    }

    void anActionThatKeepsTheScreenAnnouncesAndReloads()
    {
        grid.onBot(kDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 7}}));
        grid.onBot(QStringLiteral("/bnbot/v1/grid/start"), okReply());
        FrameScreen s;
        QTRY_COMPARE_WITH_TIMEOUT(s.page->price(), QStringLiteral("7"), kWaitMs);
        QCOMPARE(grid.server.requestsTo(kDetail).size(), 1);
        s.page->start();
        // The second request is the reload that follows the action; the first came from opening
        // the screen.
        QTRY_COMPARE_WITH_TIMEOUT(grid.server.requestsTo(kDetail).size(), 2, kWaitMs);
        QCOMPARE(s.w.log.last(), QStringLiteral("策略已启动"));
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("success"));
        QCOMPARE(grid.botCalls(QStringLiteral("/bnbot/v1/grid/start")).value(0),
                 (QJsonObject{{QStringLiteral("key"), kStrategyKey}}));
        QVERIFY(!s.outcome->done);
    }

    void aNewerReloadWinsOverASlowerOne()
    {
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        std::atomic<int> asked = 0; // counted on the server's thread
        grid.onBot(kDetail, [&asked, held](const QString &, const QJsonObject &) {
            // The count doubles as the price, so the label tells which load it shows: the first
            // request answers 1 and is held, the second answers 2 at once.
            const int count = ++asked;
            CannedReply reply =
                CannedReply::json(200, okReply(QJsonObject{{QStringLiteral("currentAsk"), count}}));
            if (count == 1)
                reply.heldUntil = held;
            return reply;
        });
        FrameScreen s;
        // The first load must have reached the server before reload() is called, or the two
        // requests could swap their numbers.
        QTRY_COMPARE_WITH_TIMEOUT(asked.load(), 1, kWaitMs);
        s.page->reload();
        QTRY_COMPARE_WITH_TIMEOUT(s.page->price(), QStringLiteral("2"), kWaitMs);
        // The older reply is let go after the newer price is on screen. If the frame applied it,
        // the label would fall back from 2 to 1.
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(s.page->price(), QStringLiteral("2"));
    }
};

QTEST_MAIN(DetailFrameTest)
#include "app_detail_frame_test.moc"
