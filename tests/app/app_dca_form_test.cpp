// The DCA create and edit form on both exchanges: the config objects sent in both modes and their
// key order, the product type that moves an untouched market with it, the per-cent fields' round
// trip, edited numbers shown without an exponent, an edited strategy's missing market left
// missing, and the one check before sending (a price of blanks is none).
#include "support/grid_support.h"
#include "support/plain_text_checks.h"

#include "app/dca/dca_create_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/header_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

// Create and update requests of both exchanges are all looked up under this one path, so a test
// tells them apart by the body: key_id names the account, and data holds the config.
const QString kSign = QStringLiteral("/cfapi/torvane/sign");
const QString kSwapType = QStringLiteral("SWAP");

// The id okx-1 comes back as key_id in the signed bodies that the tests compare byte for byte, and
// bn-1 does the same for Binance. Changing either means changing the expected bodies too.
ApiKey okxKey()
{
    return gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX main"));
}

ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

// One form opened in its own window. Each test builds a new one, drives it through the helpers,
// waits for outcome->done and then reads what reached the server with lastSigned().
struct FormScreen
{
    explicit FormScreen(bool okx, std::optional<DCAStrategy> strategy = std::nullopt)
    {
        w.show();
        // Without a strategy the page opens as the create form; with one it opens as the edit
        // form, filled from the stored config.
        form = new DcaCreatePage(okx ? okxKey() : bnKey(), std::move(strategy));
        outcome = openScreen(w, form);
    }

    [[nodiscard]] QLineEdit *field(const char *name) const
    {
        return child<QLineEdit>(form.data(), QString::fromLatin1(name));
    }
    // Enters text key by key, so the field's validator can turn down single characters, which
    // setText() would let through. The name must be that of a field on this form, since the result
    // of the lookup is used unchecked.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *input = field(name);
        // Fields can start with a default or a stored value, and typed keys are added to what is
        // there. Without clearing, a new price would be mixed into the old one.
        input->clear();
        QTest::keyClicks(input, text);
    }
    void chooseType(const QString &type) const
    {
        auto *box = child<QComboBox>(form.data(), QStringLiteral("instTypeField"));
        const int index = box->findText(type);
        // setCurrentIndex() alone does not emit activated, which Qt keeps for a choice made by the
        // user. The signal is therefore emitted by hand below, after the index is set, so a slot
        // that reads the box sees the new type.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    [[nodiscard]] QPushButton *submit() const
    {
        return child<QPushButton>(form.data(), QStringLiteral("submitButton"));
    }
    // The data of the last signing request exactly as sent: it keeps the order of the keys.
    [[nodiscard]] static QByteArray lastSigned(const GridServer &server)
    {
        // With nothing sent this gives an empty array, so a comparison fails with a readable
        // difference instead of last() being called on an empty list.
        const QList<RecordedRequest> sent = server.server.requestsTo(kSign);
        return sent.isEmpty() ? QByteArray() : sent.last().body;
    }

    // Declared first and so destroyed last, after the other two members are gone. The form is held
    // by a QPointer, which does not own the page and turns null if the page is deleted.
    TestWindow w;
    QPointer<DcaCreatePage> form;
    std::shared_ptr<OpenedScreen> outcome;
};

// Wraps a config the way a stored strategy arrives, under detail.config. A test leaves out a
// config entry to get a strategy that lacks it; the key k-edit must come back in the update
// request.
DCAStrategy editedStrategy(const QJsonObject &config)
{
    return DCAStrategy::fromJson(
        QJsonObject{{QStringLiteral("key"), QStringLiteral("k-edit")},
                    {QStringLiteral("detail"), QJsonObject{{QStringLiteral("config"), config}}}});
}

// What an untouched create form sends, as text because the tests compare bytes: whole numbers
// carry ".0" and ratios are fractions, not per cent. It has no braces, so each row puts its market
// and period in front and closes the object itself.
const QByteArray kDefaultNumbers =
    R"("minAmount":10.0,"maxAmount":50.0,"maxDip":0.05,"minOrderAmount":6.0,)"
    R"("maxBuyPrice":200000.0,"minSellPrice":50000.0,"minSellQty":0.0001,"maxSellQty":0.001,)"
    R"("maxRise":0.05,"feeRatio":0.0002,"profitRatio":0.002)";

} // namespace

class DcaFormTest final : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots, so requests recorded in one would still be there in the next if init()
    // did not clear them.
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    void init()
    {
        // Qt Test runs init() before each data row as well as each plain slot. Old requests would
        // break the checks that nothing was sent, and could let lastSigned() return the body of an
        // earlier row.
        server.server.clearRequests();
        // Both bots get replies for create and update, so any row can submit in either mode
        // whatever its exchange.
        for (const char *bot : {"/bnbot", "/okxbot"}) {
            server.onBot(QString::fromLatin1(bot) + QStringLiteral("/v1/dca/create"), okReply());
            server.onBot(QString::fromLatin1(bot) + QStringLiteral("/v1/dca/update"), okReply());
        }
    }

    void createSendsTheConfig_data()
    {
        // An empty type leaves the product type box alone, which the Binance row needs; weekly
        // picks the second entry of the period box, expected as "7d" in the config.
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<QByteArray>("config");
        QTest::newRow("Binance: the symbol, no product type")
            << false << QString() << false
            << QByteArray(R"({"symbol":"BTCUSDT","period":"1d",)") + kDefaultNumbers + "}";
        QTest::newRow("OKX swap, weekly")
            << true << QStringLiteral("SWAP") << true
            << QByteArray(R"({"instId":"BTC-USDT-SWAP","instType":"SWAP","period":"7d",)") +
                   kDefaultNumbers + "}";
        // Nobody typed a market here, so choosing SPOT turns the default BTC-USDT-SWAP into
        // BTC-USDT before the form is sent.
        QTest::newRow("OKX spot moves the untouched market")
            << true << QStringLiteral("SPOT") << false
            << QByteArray(R"({"instId":"BTC-USDT","instType":"SPOT","period":"1d",)") +
                   kDefaultNumbers + "}";
    }

    void createSendsTheConfig()
    {
        QFETCH(bool, okx);
        QFETCH(QString, type);
        QFETCH(bool, weekly);
        QFETCH(QByteArray, config);
        FormScreen s(okx);
        QCOMPARE(child<HeaderBar>(s.form.data(), QString())->title(),
                 QStringLiteral("新建定投策略"));
        QCOMPARE(labelsReadingMarkup(s.form.data()), QStringList());
        QCOMPARE(s.submit()->text(), QStringLiteral("创建定投策略"));
        if (!type.isEmpty())
            s.chooseType(type);
        if (weekly) {
            auto *period = child<QComboBox>(s.form.data(), QStringLiteral("periodField"));
            period->setCurrentIndex(1);
            // Emitted by hand for the same reason as in chooseType(): setting the index in code
            // does not count as a user's choice.
            Q_EMIT period->activated(1);
        }
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("定投策略已创建")));
        const QByteArray keyId = okx ? "okx-1" : "bn-1";
        // The whole body is compared as bytes because parsing it into a QJsonObject would lose the
        // order of the keys. For Binance it starts
        // {"key_id":"bn-1","data":{"config":{"symbol":"BTCUSDT", and a create request has no
        // strategy key beside the config.
        QCOMPARE(FormScreen::lastSigned(server),
                 R"({"key_id":")" + keyId + R"(","data":{"config":)" + config + "}}");
    }

    void aTypedMarketSurvivesTheTypeSwitch()
    {
        FormScreen s(true);
        QCOMPARE(s.field("marketField")->text(), QStringLiteral("BTC-USDT-SWAP"));
        s.chooseType(QStringLiteral("SPOT"));
        QCOMPARE(s.field("marketField")->text(), QStringLiteral("BTC-USDT"));
        QCOMPARE(child<QLabel>(s.form.data(), QStringLiteral("instTypeExample"))->text(),
                 QStringLiteral("SPOT 示例: BTC-USDT"));
        // Switching back shows that a market moved by the form itself still counts as untouched:
        // BTC-USDT returns to BTC-USDT-SWAP.
        s.chooseType(QStringLiteral("SWAP"));
        QCOMPARE(s.field("marketField")->text(), QStringLiteral("BTC-USDT-SWAP"));
        s.type("marketField", QStringLiteral("ETH-USDT-SWAP"));
        s.chooseType(QStringLiteral("SPOT"));
        // Once typed, the market belongs to the user: it keeps its -SWAP ending even under SPOT,
        // and the form does not adapt it.
        QCOMPARE(s.field("marketField")->text(), QStringLiteral("ETH-USDT-SWAP"));
        s.chooseType(QStringLiteral("SWAP"));
        QCOMPARE(s.field("marketField")->text(), QStringLiteral("ETH-USDT-SWAP"));
    }

    void editShowsAndSendsBack_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("config");
        // Numbers shared by the three rows. The zero minimum order amount is a case of its own: it
        // is shown as an empty field and sent back as 0.0.
        const QJsonObject numbers{
            {QStringLiteral("period"), QStringLiteral("7d")},
            {QStringLiteral("minAmount"), 10},
            {QStringLiteral("maxAmount"), 20.5},
            {QStringLiteral("maxDip"), 0.05},
            {QStringLiteral("minOrderAmount"), 0},
            {QStringLiteral("maxBuyPrice"), 70000},
            {QStringLiteral("minSellPrice"), 80000},
            {QStringLiteral("minSellQty"), 0.001},
            {QStringLiteral("maxSellQty"), 0.002},
            {QStringLiteral("maxRise"), 0.1},
            {QStringLiteral("feeRatio"), 0.0002},
            {QStringLiteral("profitRatio"), 0.003},
        };
        const QByteArray sentNumbers =
            R"("period":"7d","minAmount":10.0,"maxAmount":20.5,"maxDip":0.05,)"
            R"("minOrderAmount":0.0,"maxBuyPrice":70000.0,"minSellPrice":80000.0,)"
            R"("minSellQty":0.001,"maxSellQty":0.002,"maxRise":0.1,"feeRatio":0.0002,)"
            R"("profitRatio":0.003)";
        QJsonObject swap = numbers;
        swap.insert(QStringLiteral("instId"), QStringLiteral("ETH-USDT-SWAP"));
        swap.insert(QStringLiteral("instType"), QString());
        QJsonObject spot = numbers;
        spot.insert(QStringLiteral("instId"), QStringLiteral("ETH-USDT"));
        // A stored type that is neither SWAP nor SPOT is not sent back. The form goes by the
        // market id instead: ETH-USDT has no -SWAP ending, so MARGIN becomes SPOT.
        spot.insert(QStringLiteral("instType"), QStringLiteral("MARGIN"));
        QJsonObject binance = numbers;
        binance.insert(QStringLiteral("symbol"), QStringLiteral("ETHUSDT"));
        QTest::newRow("OKX without a type, -SWAP id")
            << true << swap << QStringLiteral("SWAP")
            << QByteArray(R"({"instId":"ETH-USDT-SWAP","instType":"SWAP",)") + sentNumbers + "}";
        QTest::newRow("OKX with an unknown type, other id")
            << true << spot << QStringLiteral("SPOT")
            << QByteArray(R"({"instId":"ETH-USDT","instType":"SPOT",)") + sentNumbers + "}";
        QTest::newRow("Binance") << false << binance << QString()
                                 << QByteArray(R"({"symbol":"ETHUSDT",)") + sentNumbers + "}";
    }

    void editShowsAndSendsBack()
    {
        QFETCH(bool, okx);
        QFETCH(QJsonObject, stored);
        QFETCH(QString, type);
        QFETCH(QByteArray, config);
        FormScreen s(okx, editedStrategy(stored));
        QCOMPARE(child<HeaderBar>(s.form.data(), QString())->title(),
                 QStringLiteral("编辑定投策略"));
        QCOMPARE(s.submit()->text(), QStringLiteral("保存修改"));
        // A Binance form still reports SWAP from instType(), although its config carries no
        // product type; that is why the type column is not used for that row.
        QCOMPARE(s.form->instType(), okx ? type : QStringLiteral("SWAP"));
        QCOMPARE(s.form->period(), QStringLiteral("7d"));
        QCOMPARE(s.field("minAmountField")->text(), QStringLiteral("10.0"));
        QCOMPARE(s.field("minOrderAmountField")->text(), QString());
        // Ratios are stored as fractions and edited as per cent: 0.05 shows as 5.00, 0.0002 as
        // 0.0200 and 0.003 as 0.30. The fee has four decimals, as two would leave less room for
        // such small rates. Sending must turn them back into exactly the stored fractions, which
        // the byte comparison below checks.
        QCOMPARE(s.field("maxDipField")->text(), QStringLiteral("5.00"));
        QCOMPARE(s.field("feeRatioField")->text(), QStringLiteral("0.0200"));
        QCOMPARE(s.field("profitRatioField")->text(), QStringLiteral("0.30"));
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("定投策略已更新")));
        const QByteArray keyId = okx ? "okx-1" : "bn-1";
        // An update differs from a create by the strategy's key, placed before the config. The
        // config is sent whole, including the fields nobody touched.
        QCOMPARE(FormScreen::lastSigned(server), R"({"key_id":")" + keyId +
                                                     R"(","data":{"key":"k-edit","config":)" +
                                                     config + "}}");
    }

    void editedNumbersArePlainAndRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole amount") << "minAmount" << 10.0 << "10.0";
        QTest::newRow("tiny sell quantity") << "minSellQty" << 1e-7 << "0.0000001";
        QTest::newRow("tiny maximum sell quantity") << "maxSellQty" << 3.5e-9 << "0.0000000035";
        QTest::newRow("huge maximum buy price")
            << "maxBuyPrice" << 1e21 << "1000000000000000000000.0";
    }

    void editedNumbersArePlainAndRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // The price is there because the form refuses to send without one. In the row that tests
        // maxBuyPrice itself, the insert below replaces this 70000 with 1e21.
        QJsonObject config{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                           {QStringLiteral("maxBuyPrice"), 70000}};
        config.insert(key, stored);
        FormScreen s(true, editedStrategy(config));
        // Field names are the config key plus "Field", so minSellQty leads to minSellQtyField. The
        // temporary byte array lives until the end of this statement, long enough for the lookup.
        QLineEdit *field = s.field((key + QStringLiteral("Field")).toLatin1().constData());
        QCOMPARE(field->text(), shown);
        // No exponent: the field's validator takes the text, so it can be edited digit by digit.
        QString text = field->text();
        // validate() takes the text and the cursor position by non-const reference, so both have
        // to be variables.
        int at = 0;
        QCOMPARE(field->validator()->validate(text, at), QValidator::Acceptable);
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        const QJsonObject sent = QJsonDocument::fromJson(FormScreen::lastSigned(server))
                                     .object()
                                     .value(QLatin1String("data"))
                                     .toObject()
                                     .value(QLatin1String("config"))
                                     .toObject();
        // Compared as a number after parsing, so this checks the value that survives the trip
        // through the text field, not how it is written in the JSON.
        QCOMPARE(sent.value(key).toDouble(), stored);
    }

    void anEditedStrategyWithoutAMarketGetsNone_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("switchTo");
        QTest::addColumn<QByteArray>("market");
        QTest::newRow("OKX") << true << QString() << QByteArray(R"("instId":"","instType":"SWAP")");
        QTest::newRow("OKX, switched to spot")
            << true << QStringLiteral("SPOT") << QByteArray(R"("instId":"","instType":"SPOT")");
        QTest::newRow("Binance") << false << QString() << QByteArray(R"("symbol":"")");
    }

    void anEditedStrategyWithoutAMarketGetsNone()
    {
        QFETCH(bool, okx);
        QFETCH(QString, switchTo);
        QFETCH(QByteArray, market);
        // Neither instId nor symbol is stored. The Binance row gets an instType as well, and its
        // expected config must still begin with the symbol alone.
        FormScreen s(okx, editedStrategy(QJsonObject{{QStringLiteral("instType"), kSwapType},
                                                     {QStringLiteral("maxBuyPrice"), 70000}}));
        QCOMPARE(s.field("marketField")->text(), QString());
        if (!switchTo.isEmpty()) {
            s.chooseType(switchTo);
            // In the create form this switch would bring in BTC-USDT. Here the default must stay
            // out, or saving would quietly move a strategy with no market onto one.
            QCOMPARE(s.field("marketField")->text(), QString());
        }
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // The brace ties the market to the start of the config and the comma ends the match at a
        // whole value, as in {"instId":"","instType":"SPOT", for the switched row.
        QVERIFY2(FormScreen::lastSigned(server).contains("{" + market + ","),
                 FormScreen::lastSigned(server).constData());
    }

    void aMaxBuyPriceOfBlanksIsRefused()
    {
        FormScreen s(false);
        s.type("maxBuyPriceField", QStringLiteral("   "));
        // The field itself accepts blanks, so the refusal has to come from the check made on
        // submitting.
        QCOMPARE(s.field("maxBuyPriceField")->text(), QStringLiteral("   "));
        tap(s.submit());
        QCOMPARE(s.w.log.all(), QStringList{QStringLiteral("最大买入价不能为空")});
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(server.server.requestsTo(kSign).size(), 0);
        QVERIFY(!s.outcome->done);
        // Blanks around a price do not refuse it.
        s.type("maxBuyPriceField", QStringLiteral(" 70000 "));
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // The blanks are dropped before conversion: " 70000 " is sent as 70000.0.
        QVERIFY(FormScreen::lastSigned(server).contains(R"("maxBuyPrice":70000.0)"));
    }

    void anEmptyMaxBuyPriceIsRefused()
    {
        // A stored price of 0 shows as an empty field, like the minimum order amount, but with the
        // opposite result: an empty minimum order amount is sent as 0.0, while an empty price
        // stops the form.
        FormScreen s(true, editedStrategy(QJsonObject{
                               {QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                               {QStringLiteral("maxBuyPrice"), 0}}));
        QCOMPARE(s.field("maxBuyPriceField")->text(), QString());
        tap(s.submit());
        QCOMPARE(s.w.log.last(), QStringLiteral("最大买入价不能为空"));
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(server.server.requestsTo(kSign).size(), 0);
        QVERIFY(!s.outcome->done);
        // The field takes no letters: it stays empty and the form stays refused.
        s.type("maxBuyPriceField", QStringLiteral("abc"));
        QCOMPARE(s.field("maxBuyPriceField")->text(), QString());
        tap(s.submit());
        // The log is not cleared in between, so two entries mean that the second attempt was
        // refused with its own notice.
        QCOMPARE(s.w.log.count(), 2);
        // The same form goes on to succeed, which shows that a refusal leaves it open and able to
        // submit again.
        s.type("maxBuyPriceField", QStringLiteral("70000"));
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QVERIFY(FormScreen::lastSigned(server).contains(R"("maxBuyPrice":70000.0)"));
    }
};

QTEST_MAIN(DcaFormTest)
#include "app_dca_form_test.moc"
