// The grid create and edit forms of both exchanges: what they require, the config object they
// send, the OKX instrument type, the edit pre-fill, failures that keep the form, and the form
// filled and sent with the keyboard alone.
#include "support/grid_support.h"
#include "support/plain_text_checks.h"

#include "app/theme/app_theme.h"
#include "app/widgets/header_bar.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

// Fills in the grid form as a user would and checks the signing request that it sends, against a
// GridServer that records requests and gives prepared replies. FormScreen builds a window with
// both keys and opens one form in it; a test types into fields found by object name, submits, and
// then reads the outcome, the log and the last signed body. The server and the shared client serve
// the whole class, so init() clears the requests and restores the good replies before each run.
// Without that, counts and "nothing was sent" checks would see the requests of earlier tests.
const QString kSign = QStringLiteral("/cfapi/torvane/sign");

// One open form with its window, made afresh by each test that uses it. Passing a strategy opens
// the form for editing; leaving it out opens it for creating.
struct FormScreen
{
    // Sets the keys of both exchanges whichever form is opened, and does so before the form
    // exists. A test for a missing key therefore has to take the key away itself.
    explicit FormScreen(bool okx, std::optional<Strategy> strategy = std::nullopt)
    {
        w.keys().setOkxKey(
            gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX main")));
        w.keys().setBnKey(
            gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")));
        w.show();
        form = new GridForm(okx ? Exchange::okx : Exchange::binance, strategy);
        outcome = openScreen(w, form);
    }

    [[nodiscard]] QLineEdit *field(const char *name) const
    {
        return child<QLineEdit>(form.data(), QString::fromLatin1(name));
    }
    // Sends real key events, so the field's validator judges each character; setText would go
    // round it. Clearing first drops a default or pre-filled value, which would otherwise stay in
    // front of the new text.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *input = field(name);
        input->clear();
        QTest::keyClicks(input, text);
    }
    [[nodiscard]] QPushButton *submit() const
    {
        return child<QPushButton>(form.data(), QStringLiteral("submitButton"));
    }
    // The body of the last signing request exactly as sent: it keeps the order of the keys.
    [[nodiscard]] static QByteArray lastSigned(const GridServer &grid)
    {
        const QList<RecordedRequest> sent = grid.server.requestsTo(kSign);
        // With nothing sent the result is an empty array, so a comparison fails with a readable
        // difference; last() on an empty list is not allowed.
        return sent.isEmpty() ? QByteArray() : sent.last().body;
    }

    TestWindow w;
    // Turns null when the form is deleted, so it never dangles once the screen has closed.
    QPointer<GridForm> form;
    // Shared, so that done and result can still be read after the form has closed. A result is
    // present only when the form closed by saving; done without a result means that it was left.
    std::shared_ptr<OpenedScreen> outcome;
};

// The symbol stands beside the config, not in it: a Binance form shows SOLUSDT from here, while an
// OKX form takes its id from the config's instId. The key k-edit has to come back in the update
// request.
Strategy editedStrategy(const QJsonObject &config)
{
    return Strategy::fromJson(QJsonObject{{QStringLiteral("key"), QStringLiteral("k-edit")},
                                          {QStringLiteral("symbol"), QStringLiteral("SOLUSDT")},
                                          {QStringLiteral("config"), config}});
}

} // namespace

class GridFormTest final : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class, so its recorded requests pile up until init() clears them.
    GridServer grid;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(grid.server.baseUrl(), grid.cookies);
    }

    // Qt Test calls this before every test function and again before every data row. Registering
    // the replies each time also undoes the refusals that aRefusalKeepsTheForm puts in their
    // place.
    void init()
    {
        grid.server.clearRequests();
        for (const char *bot : {"/bnbot", "/okxbot"}) {
            grid.onBot(QString::fromLatin1(bot) + QStringLiteral("/v1/grid/create"), okReply());
            grid.onBot(QString::fromLatin1(bot) + QStringLiteral("/v1/grid/update"), okReply());
        }
    }

    // Each row gives the exact bytes of the config. The limits 80 and 120 are typed by the test
    // itself, while profitRatio, stepAmount and feeRatio are never typed and show the form's
    // defaults; the default stepAmount is 0.001 for Binance and 0.0002 for OKX.
    void createSendsTheConfig_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("inst");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("orderNum");
        QTest::addColumn<QByteArray>("config");
        // None of the letters of "abc" gets into the step field, so it stays empty and is sent as
        // 0.0. "3.5" does get into the order field, but it is not a whole number, so the default 2
        // is sent.
        QTest::newRow("Binance trims and upper-cases; abc and 3.5 fall back")
            << false << " ethusdt "
            << "100"
            << "abc"
            << "3.5"
            << QByteArray(R"({"symbol":"ETHUSDT","basePrice":100.0,"stepRatio":0.0,)"
                          R"("profitRatio":0.002,"stepAmount":0.001,"maxPrice":120.0,)"
                          R"("minPrice":80.0,"orderNum":2,"feeRatio":0.0002})");
        // A price of one blank passes the required check, unlike an empty one, and is then read as
        // 0.0. The step 0.2 is a per cent value and becomes 0.002, " 3 " becomes 3, and the
        // lower-case "-swap" still gives the type SWAP.
        QTest::newRow("OKX keeps the id as typed; a blank price is 0")
            << true << "eth-usdt-swap"
            << " "
            << "0.2"
            << " 3 "
            << QByteArray(R"({"instId":"eth-usdt-swap","instType":"SWAP","basePrice":0.0,)"
                          R"("stepRatio":0.002,"profitRatio":0.002,"stepAmount":0.0002,)"
                          R"("maxPrice":120.0,"minPrice":80.0,"orderNum":3,"feeRatio":0.0002})");
        // The field drops the letters and the minus as they are typed, so "0.2" remains and is
        // sent as 0.002.
        QTest::newRow("letters typed into a number are refused")
            << false << "BTCUSDT"
            << "100"
            << "0.2abc-"
            << "2"
            << QByteArray(R"({"symbol":"BTCUSDT","basePrice":100.0,"stepRatio":0.002,)"
                          R"("profitRatio":0.002,"stepAmount":0.001,"maxPrice":120.0,)"
                          R"("minPrice":80.0,"orderNum":2,"feeRatio":0.0002})");
        QTest::newRow("OKX without -SWAP is spot")
            << true << "BTC-USDT"
            << "100"
            << "0.5"
            << "2"
            << QByteArray(R"({"instId":"BTC-USDT","instType":"SPOT","basePrice":100.0,)"
                          R"("stepRatio":0.005,"profitRatio":0.002,"stepAmount":0.0002,)"
                          R"("maxPrice":120.0,"minPrice":80.0,"orderNum":2,"feeRatio":0.0002})");
    }

    void createSendsTheConfig()
    {
        QFETCH(bool, okx);
        QFETCH(QString, inst);
        QFETCH(QString, base);
        QFETCH(QString, step);
        QFETCH(QString, orderNum);
        QFETCH(QByteArray, config);
        FormScreen s(okx);
        QCOMPARE(child<HeaderBar>(s.form.data(), QString())->title(), QStringLiteral("新建策略"));
        QCOMPARE(labelsReadingMarkup(s.form.data()), QStringList());
        QCOMPARE(s.submit()->text(), QStringLiteral("创建策略"));
        s.type("instField", inst);
        s.type("basePriceField", base);
        s.type("stepRatioField", step);
        s.type("minPriceField", QStringLiteral("80"));
        s.type("maxPriceField", QStringLiteral("120"));
        s.type("orderNumField", orderNum);
        tap(s.submit());
        // Checked right after the tap, before waiting for the outcome: the button has to be
        // disabled while the request is under way, or a second tap could create a second strategy.
        QVERIFY(!s.submit()->isEnabled());
        QCOMPARE(s.submit()->text(), QStringLiteral("创建中..."));
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("策略已创建")));
        const QByteArray keyId = okx ? "okx-1" : "bn-1";
        // Compared as bytes, because the order of the keys and the form of the numbers (100.0, but
        // 2 for orderNum) are part of what is checked. A parsed QJsonObject would lose the order.
        QCOMPARE(FormScreen::lastSigned(grid),
                 R"({"key_id":")" + keyId + R"(","data":{"config":)" + config + "}}");
        // Exactly one request may reach the create path of the chosen exchange; init() has cleared
        // those of earlier rows.
        QCOMPARE(grid.server
                     .requestsTo(okx ? QStringLiteral("/okxbot/v1/grid/create")
                                     : QStringLiteral("/bnbot/v1/grid/create"))
                     .size(),
                 1);
    }

    void createWithTheKeyboardAlone()
    {
        FormScreen s(true);
        // Keys are sent to the window, not to a field, so they land where the focus really is.
        QWidget *window = &s.w.window;
        QVERIFY(tabTo(window, s.field("instField")));
        typeKeys(window, QStringLiteral("BTC-USDT"));
        // Reading order: the market, its type, then the pairs left to right, then the button.
        const QStringList order = tabOrder(window, 10);
        // The order starts after instField, which has the focus at this point, so the list ends
        // with the button as its tenth entry. A new field in the form changes both the list and
        // the count passed to tabOrder.
        QCOMPARE(order,
                 (QStringList{QStringLiteral("instTypeField"), QStringLiteral("basePriceField"),
                              QStringLiteral("stepRatioField"), QStringLiteral("profitRatioField"),
                              QStringLiteral("stepAmountField"), QStringLiteral("minPriceField"),
                              QStringLiteral("maxPriceField"), QStringLiteral("orderNumField"),
                              QStringLiteral("feeRatioField"), QStringLiteral("submitButton")}));
        // Tab selects what a field holds: typing replaces it.
        for (const auto &[name, text] :
             {std::pair{"basePriceField", "100"}, std::pair{"stepRatioField", "0.5"},
              std::pair{"minPriceField", "80"}, std::pair{"maxPriceField", "120"},
              std::pair{"orderNumField", "2"}}) {
            // Only these five fields are filled; profitRatio, stepAmount and feeRatio keep their
            // defaults, which appear in the body below.
            QVERIFY(tabTo(window, s.field(name)));
            typeKeys(window, QString::fromLatin1(text));
        }
        // The focus is still in orderNumField, so Return has to send the form from inside a field,
        // without moving to the button.
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("策略已创建")));
        QCOMPARE(
            FormScreen::lastSigned(grid),
            QByteArray(R"({"key_id":"okx-1","data":{"config":)"
                       R"({"instId":"BTC-USDT","instType":"SPOT","basePrice":100.0,)"
                       R"("stepRatio":0.005,"profitRatio":0.002,"stepAmount":0.0002,)"
                       R"("maxPrice":120.0,"minPrice":80.0,"orderNum":2,"feeRatio":0.0002}}})"));
    }

    void escapeLeavesTheFormUnsent()
    {
        FormScreen s(false);
        QVERIFY(tabTo(&s.w.window, s.field("instField")));
        typeKeys(&s.w.window, QStringLiteral("ETHUSDT"));
        press(&s.w.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // The screen is done but has no result, which tells leaving apart from saving.
        QVERIFY(!s.outcome->result);
        QVERIFY(grid.server.requestsTo(kSign).isEmpty());
    }

    // The messages differ by exchange: Binance names the symbol along with the prices, OKX names
    // the prices alone.
    void requiredFields_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("inst");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("message");
        // Three blanks count as empty, because the Binance symbol is trimmed before it is checked.
        QTest::newRow("Binance needs the symbol") << false << "   "
                                                  << "80"
                                                  << "交易对、基准价、最高价、最低价不能为空";
        QTest::newRow("Binance needs the prices") << false << "BTCUSDT"
                                                  << ""
                                                  << "交易对、基准价、最高价、最低价不能为空";
        // Both the id and the minimum price are empty here, yet the message does not ask for the
        // id.
        QTest::newRow("OKX needs the prices only") << true << ""
                                                   << ""
                                                   << "基准价、最高价、最低价不能为空";
    }

    void requiredFields()
    {
        QFETCH(bool, okx);
        QFETCH(QString, inst);
        QFETCH(QString, min);
        QFETCH(QString, message);
        FormScreen s(okx);
        s.type("instField", inst);
        s.type("basePriceField", QStringLiteral("100"));
        s.type("maxPriceField", QStringLiteral("120"));
        s.type("minPriceField", min);
        tap(s.submit());
        // Read without waiting, since the check happens in the form itself and needs no reply.
        QCOMPARE(s.w.log.last(), message);
        QVERIFY(s.submit()->isEnabled());
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(grid.server.requestsTo(kSign).size(), 0);
        QVERIFY(!s.outcome->done);
    }

    // Each key is judged against the text already in the field: a refused one is dropped and the
    // next is tried. What is kept can therefore be a different number from the one typed.
    void numberFieldsTakeOnlyUnsignedDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters and a trailing sign") << "0.2abc-"
                                                     << "0.2";
        QTest::newRow("a leading minus") << "-5"
                                         << "5";
        // "1.2" is in the field when the second point is refused, and the 3 then follows directly,
        // giving "1.23".
        QTest::newRow("a second point") << "1.2.3"
                                        << "1.23";
        // Only the e is refused; the digits after it go in, so the field holds 1999.
        QTest::newRow("an exponent") << "1e999"
                                     << "1999";
        QTest::newRow("a decimal comma") << "1,5"
                                         << "15";
        // The blank is accepted as a trailing one, but after it no digit may follow, so the 5 is
        // refused and "1 " stays.
        QTest::newRow("a space inside") << "1 5"
                                        << "1 ";
        // Blanks at both ends stay in the field; they are removed only when the number is read, as
        // " 3 " is sent as 3 in createSendsTheConfig.
        QTest::newRow("blanks around") << " 12.5 "
                                       << " 12.5 ";
        QTest::newRow("a leading point") << ".5"
                                         << ".5";
    }

    void numberFieldsTakeOnlyUnsignedDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        FormScreen s(true);
        // All eight number fields follow the same rule, including orderNumField: it takes a
        // decimal point although the value is sent as a whole number.
        for (const char *name :
             {"basePriceField", "stepRatioField", "profitRatioField", "stepAmountField",
              "minPriceField", "maxPriceField", "orderNumField", "feeRatioField"}) {
            s.type(name, typed);
            QCOMPARE(s.field(name)->text(), kept);
        }
        // Nor does an input method get other digits in ("１２", full width).
        QLineEdit *base = s.field("basePriceField");
        // The loop left text in this field; without clearing it the check for an empty text would
        // fail.
        base->clear();
        base->setFocus();
        QInputMethodEvent commit;
        // A commit arrives without key events, so keyClicks cannot cover it. Unicode counts
        // full-width digits as digits too, so a check for any digit character would let them in.
        commit.setCommitString(QStringLiteral(u"\uFF11\uFF12"));
        QApplication::sendEvent(base, &commit);
        QCOMPARE(base->text(), QString());
        // The market name is text, not a number.
        s.type("instField", QStringLiteral("eth-usdt-swap"));
        QCOMPARE(s.field("instField")->text(), QStringLiteral("eth-usdt-swap"));
    }

    // Typing can no longer put an exponent in a number field, but a text set otherwise goes
    // through the same reading: a number beyond the range of a double is unreadable, so 0.
    void aNumberTooLargeForADoubleIsSentAs0()
    {
        FormScreen s(false);
        // setText does not ask the validator, which is the only way here to get an exponent into
        // the field.
        s.field("basePriceField")->setText(QStringLiteral("1e999"));
        s.field("stepRatioField")->setText(QStringLiteral("-1e999"));
        s.type("minPriceField", QStringLiteral("80"));
        s.type("maxPriceField", QStringLiteral("120"));
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        const QByteArray sent = FormScreen::lastSigned(grid);
        QVERIFY2(sent.contains(R"("basePrice":0.0,"stepRatio":0.0,)"), sent.constData());
        // Qt writes an infinite number to JSON as null, so a null here would mean that the
        // overflow got through to the request.
        QVERIFY2(!sent.contains("null"), sent.constData());
    }

    // "类型" is drawn like every drop-down of the window: the theme's arrow at its right end.
    void theOkxTypeShowsTheDropDownArrow()
    {
        FormScreen s(true);
        auto *box = child<QComboBox>(s.form.data(), QStringLiteral("instTypeField"));
        QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kWaitMs);
        // The check looks at the drawn pixels, so the box has to be visible first, with the theme
        // from initTestCase applied.
        const QImage image = box->grab().toImage();
        const QRgb arrow = AppTheme::dark().colors.mutedText.rgb();
        int arrowPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Only the right-hand eighth is scanned, for example x from 140 to 159 in an image 160
            // wide, so text at the left of the box is not counted as part of the arrow.
            for (int x = image.width() - image.width() / 8; x < image.width(); ++x)
                arrowPixels += image.pixelColor(x, y).rgb() == arrow ? 1 : 0;
        }
        // Only pixels of exactly the theme's colour count. Blended edge pixels do not, so the
        // limit is a small number and not the arrow's full area.
        QVERIFY2(arrowPixels > 10, qPrintable(QString::number(arrowPixels)));
    }

    void okxTypeFollowsTheIdWhileCreating()
    {
        FormScreen s(true);
        auto *box = child<QComboBox>(s.form.data(), QStringLiteral("instTypeField"));
        // With no id typed yet the type starts as SWAP.
        QCOMPARE(s.form->instType(), QStringLiteral("SWAP"));
        s.type("instField", QStringLiteral("BTC-USDT"));
        QCOMPARE(s.form->instType(), QStringLiteral("SPOT"));
        QCOMPARE(box->currentText(), QStringLiteral("SPOT"));
        box->setCurrentIndex(0);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the test sends it by hand to stand for a click.
        Q_EMIT box->activated(0);
        QCOMPARE(s.form->instType(), QStringLiteral("SWAP"));
        // Added to the text without clearing, which makes "BTC-USDT-x". The type goes back to
        // SPOT, so typing in the id overrides a choice made by hand.
        QTest::keyClicks(s.field("instField"), QStringLiteral("-x"));
        QCOMPARE(s.form->instType(), QStringLiteral("SPOT"));
        // The id is now "BTC-USDT-x-swap": the ending decides, in either case of letters.
        QTest::keyClicks(s.field("instField"), QStringLiteral("-swap"));
        QCOMPARE(s.form->instType(), QStringLiteral("SWAP"));
    }

    void okxEditTakesTheStoredType_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower-case swap") << QJsonValue(QStringLiteral("swap")) << "SWAP";
        // A null value stands for a config without instType; the test then leaves the key out.
        QTest::newRow("missing means the default") << QJsonValue() << "SWAP";
        QTest::newRow("spot") << QJsonValue(QStringLiteral("SPOT")) << "SPOT";
        QTest::newRow("anything else is spot") << QJsonValue(QStringLiteral("MARGIN")) << "SPOT";
    }

    void okxEditTakesTheStoredType()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, shown);
        QJsonObject config{{QStringLiteral("instId"), QStringLiteral("BTC-USDT")}};
        if (!stored.isNull())
            config.insert(QStringLiteral("instType"), stored);
        FormScreen s(true, editedStrategy(config));
        QCOMPARE(s.field("instField")->text(), QStringLiteral("BTC-USDT"));
        // The id has no -SWAP ending, so SWAP in the first two rows can only come from the stored
        // type or the default, not from the id.
        QCOMPARE(s.form->instType(), shown);
        // While editing, typing does not move the type.
        QTest::keyClicks(s.field("instField"), QStringLiteral("-SWAP"));
        // In the SPOT rows the id now ends in -SWAP and the type still stays, which is the
        // opposite of what happens while creating.
        QCOMPARE(s.form->instType(), shown);
    }

    void binanceEditPrefillsAndUpdates()
    {
        const QJsonObject config{
            {QStringLiteral("basePrice"), 65000},   {QStringLiteral("stepRatio"), 0.00123},
            {QStringLiteral("profitRatio"), 0.004}, {QStringLiteral("stepAmount"), 0.001},
            {QStringLiteral("minPrice"), 0},        {QStringLiteral("maxPrice"), 70000.5},
            {QStringLiteral("orderNum"), 4},        {QStringLiteral("feeRatio"), 0.0002}};
        FormScreen s(false, editedStrategy(config));
        QCOMPARE(child<HeaderBar>(s.form.data(), QString())->title(), QStringLiteral("编辑策略"));
        QCOMPARE(s.submit()->text(), QStringLiteral("保存修改"));
        QCOMPARE(s.field("instField")->text(), QStringLiteral("SOLUSDT"));
        QCOMPARE(s.field("basePriceField")->text(), QStringLiteral("65000.0"));
        // A ratio is shown in per cent with two decimals: 0.00123 × 100 is 0.123, shown as 0.12.
        // The update below is read from that text and so carries 0.0012.
        QCOMPARE(s.field("stepRatioField")->text(), QStringLiteral("0.12"));
        QCOMPARE(s.field("profitRatioField")->text(), QStringLiteral("0.40"));
        QCOMPARE(s.field("stepAmountField")->text(), QStringLiteral("0.001"));
        // A stored price of 0 is shown as an empty field, not as "0.0".
        QCOMPARE(s.field("minPriceField")->text(), QString());
        QCOMPARE(s.field("maxPriceField")->text(), QStringLiteral("70000.5"));
        QCOMPARE(s.field("orderNumField")->text(), QStringLiteral("4"));
        // The fee has four decimals, not two: 0.0002 × 100 is 0.02, shown as 0.0200.
        QCOMPARE(s.field("feeRatioField")->text(), QStringLiteral("0.0200"));

        // A minimum of 0 comes back empty, which the form does not accept.
        tap(s.submit());
        QCOMPARE(s.w.log.last(), QStringLiteral("交易对、基准价、最高价、最低价不能为空"));
        s.type("minPriceField", QStringLiteral("60000"));
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("策略已更新")));
        // An update carries the strategy's key beside the config, which a create request does not
        // have. The typed minimum appears as 60000.0, and the symbol is the strategy's own.
        QCOMPARE(FormScreen::lastSigned(grid),
                 QByteArray(R"({"key_id":"bn-1","data":{"key":"k-edit","config":)"
                            R"({"symbol":"SOLUSDT","basePrice":65000.0,"stepRatio":0.0012,)"
                            R"("profitRatio":0.004,"stepAmount":0.001,"maxPrice":70000.5,)"
                            R"("minPrice":60000.0,"orderNum":4,"feeRatio":0.0002}}})"));
    }

    void aRefusalKeepsTheForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("create") << false << "创建策略失败 (3)";
        QTest::newRow("update") << true << "更新策略失败 (3)";
    }

    void aRefusalKeepsTheForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, message);
        // Replaces the good replies from init() with a refusal for both paths, so one test body
        // serves creating and editing. The code 3 has to show up in the message.
        grid.onBot(QStringLiteral("/okxbot/v1/grid/create"),
                   QJsonObject{{QStringLiteral("code"), 3}});
        grid.onBot(QStringLiteral("/okxbot/v1/grid/update"),
                   QJsonObject{{QStringLiteral("code"), 3}});
        FormScreen s(true, edit ? std::optional(editedStrategy(QJsonObject{
                                      {QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                                      {QStringLiteral("basePrice"), 1},
                                      {QStringLiteral("minPrice"), 1},
                                      {QStringLiteral("maxPrice"), 2}}))
                                : std::nullopt);
        // The prices are typed in both rows, since a new form has to have them before it sends
        // anything. The id stays empty when creating, which OKX accepts.
        s.type("basePriceField", QStringLiteral("1"));
        s.type("minPriceField", QStringLiteral("1"));
        s.type("maxPriceField", QStringLiteral("2"));
        tap(s.submit());
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), message, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.submit()->isEnabled(), kWaitMs);
        // After a refusal the screen stays open, the button works again and the typed text is
        // kept, so the user can try again.
        QVERIFY(!s.outcome->done);
        QCOMPARE(s.field("maxPriceField")->text(), QStringLiteral("2"));
    }

    void aMissingKeyIsReportedBeforeSending()
    {
        FormScreen s(false);
        // The key is taken away after the form has opened, so this passes only if the form looks
        // the key up when submitting and not when it is built.
        s.w.keys().setBnKey(std::nullopt);
        s.type("basePriceField", QStringLiteral("1"));
        s.type("minPriceField", QStringLiteral("1"));
        s.type("maxPriceField", QStringLiteral("2"));
        tap(s.submit());
        // The symbol is empty as well, yet the last message is about the key and not about the
        // required fields.
        QCOMPARE(s.w.log.last(), QStringLiteral("请先在 API 页面选择 Binance 密钥"));
        QVERIFY(s.submit()->isEnabled());
        QCOMPARE(grid.server.requestsTo(kSign).size(), 0);
    }

    // Saved unchanged, an edited field sends back what was stored: a per cent field through its
    // ×100 and ÷100, an amount as it is, on either exchange.
    void editedFieldsRoundTrip_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // 0.0025 × 100 is shown as 0.25 and divided by 100 again on saving. The stored ratios in
        // these rows fit the decimals shown, two for step and profit and four for the fee; a
        // longer value would come back shortened.
        QTest::newRow("Binance step ratio") << false << "stepRatio" << 0.0025 << "0.25";
        QTest::newRow("OKX step ratio") << true << "stepRatio" << 0.0025 << "0.25";
        QTest::newRow("Binance fee ratio") << false << "feeRatio" << 0.00035 << "0.0350";
        QTest::newRow("OKX fee ratio") << true << "feeRatio" << 0.00035 << "0.0350";
        QTest::newRow("OKX profit ratio") << true << "profitRatio" << 0.004 << "0.40";
        QTest::newRow("Binance step amount") << false << "stepAmount" << 0.0003 << "0.0003";
        QTest::newRow("OKX step amount") << true << "stepAmount" << 0.0003 << "0.0003";
        QTest::newRow("OKX base price") << true << "basePrice" << 65000.5 << "65000.5";
        QTest::newRow("Binance whole base price") << false << "basePrice" << 65000.0 << "65000.0";
        // Values whose shortest text has an exponent are shown without one.
        QTest::newRow("Binance tiny step amount") << false << "stepAmount" << 1e-7 << "0.0000001";
        QTest::newRow("OKX tiny minimum price") << true << "minPrice" << 2.5e-8 << "0.000000025";
        QTest::newRow("OKX huge maximum price")
            << true << "maxPrice" << 1e21 << "1000000000000000000000.0";
    }

    void editedFieldsRoundTrip()
    {
        QFETCH(bool, okx);
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QJsonObject config{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                           {QStringLiteral("basePrice"), 1},
                           {QStringLiteral("minPrice"), 1},
                           {QStringLiteral("maxPrice"), 2}};
        // Replaces the entry when the key is already there, as with basePrice, and adds it
        // otherwise. The three prices are always present, so the form passes its required check.
        config.insert(key, stored);
        FormScreen s(okx, editedStrategy(config));
        // The object name is the config key plus "Field", so stepRatio finds stepRatioField. The
        // temporary byte array lives until the call has returned, which is long enough for the
        // lookup.
        QLineEdit *field = s.field((key + QStringLiteral("Field")).toLatin1().constData());
        QCOMPARE(field->text(), shown);
        // The field's own validator takes the text, so the user can edit it digit by digit.
        QString text = field->text();
        int at = 0;
        // validate() takes both arguments by reference and may change them, so it gets local
        // copies. Acceptable is stricter than Intermediate, which would mean an unfinished text.
        QCOMPARE(field->validator()->validate(text, at), QValidator::Acceptable);
        tap(s.submit());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("策略已更新")));
        const QJsonObject sent = QJsonDocument::fromJson(FormScreen::lastSigned(grid))
                                     .object()
                                     .value(QLatin1String("data"))
                                     .toObject()
                                     .value(QLatin1String("config"))
                                     .toObject();
        // QCOMPARE allows doubles a tiny relative difference, so rounding in the last bits from
        // ×100 and ÷100 does not fail the test, while a lost digit does.
        QCOMPARE(sent.value(key).toDouble(), stored);
    }
};

QTEST_MAIN(GridFormTest)
#include "app_grid_form_test.moc"
