// The settings and form fields of every screen that opens with values in them (the Whale OI
// settings, the grid edit forms of both exchanges, the DCA edit form, the create forms with their
// starting texts) show each value whole when the screen opens, at the window's narrowest and at
// the test window's size, and a longer typed value widens its field: a field scrolled to the end
// of a figure reads as another figure.
#include "support/grid_support.h"
#include "support/layout_checks.h"

#include "app/dca/dca_create_page.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_create_page.h"

#include <QLineEdit>

namespace {

// Stands for one screen in a table row. The data function fills the whole table before the first
// row runs, so a row carries this tag, and openForm builds the screen once that row's window and
// keys exist.
enum class Form {
    WhaleOISettings,
    BnGridEdit,
    OkxGridEdit,
    BnDcaEdit,
    OkxDcaEdit,
    BnGridNew,
    OkxDcaNew
};

ApiKey okxKey()
{
    return gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX main"));
}

ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

// Settings near the largest a user would keep, each written with its fraction.
const QByteArray kLongSettings =
    R"({"code":0,"data":{"topN":1000,"orderAmount":100000.0,"stopLoss":12.5,)"
    R"("liqFade":{"enabled":true,"orderAmount":25000.0,"stopLossPct":20.0,)"
    R"("trailingCallback":10.0,"minLiqRatio":0.00012345,"spikeMultiplier":10.0,)"
    R"("fadeMultiplier":5.0,"minConsecNetShort":4,"maxArmedBars":1440,)"
    R"("min24hVolume":100000000.0}}})";

// Mixes very small figures with many decimals and large ones with a fraction, so that both kinds
// of long text get measured. The numbers stay in order, with basePrice between minPrice and
// maxPrice. The edit forms of both exchanges are built from this one config.
const QJsonObject kLongGridConfig{{QStringLiteral("instId"), QStringLiteral("1000SATS-USDT-SWAP")},
                                  {QStringLiteral("basePrice"), 0.000123456789},
                                  {QStringLiteral("stepRatio"), 0.00123},
                                  {QStringLiteral("profitRatio"), 0.004},
                                  {QStringLiteral("stepAmount"), 123456789.5},
                                  {QStringLiteral("minPrice"), 0.000100000001},
                                  {QStringLiteral("maxPrice"), 123456789.123},
                                  {QStringLiteral("orderNum"), 1000},
                                  {QStringLiteral("feeRatio"), 0.0002}};

// Used for both exchanges' edit forms, so it carries instId as well as symbol. Each minimum stays
// below its maximum, such as minSellQty 0.000123456 against maxSellQty 1234567.891.
const QJsonObject kLongDcaConfig{{QStringLiteral("instId"), QStringLiteral("1000SATS-USDT-SWAP")},
                                 {QStringLiteral("symbol"), QStringLiteral("1000SATSUSDT")},
                                 {QStringLiteral("period"), QStringLiteral("7d")},
                                 {QStringLiteral("minAmount"), 123456789.5},
                                 {QStringLiteral("maxAmount"), 987654321.25},
                                 {QStringLiteral("maxDip"), 0.05},
                                 {QStringLiteral("minOrderAmount"), 100000.5},
                                 {QStringLiteral("maxBuyPrice"), 123456.789012},
                                 {QStringLiteral("minSellPrice"), 0.000123456789},
                                 {QStringLiteral("minSellQty"), 0.000123456},
                                 {QStringLiteral("maxSellQty"), 1234567.891},
                                 {QStringLiteral("maxRise"), 0.1},
                                 {QStringLiteral("feeRatio"), 0.0002},
                                 {QStringLiteral("profitRatio"), 0.003}};

// The grid strategy is parsed from JSON with its config at the top level, unlike the DCA one
// below.
Strategy gridStrategy()
{
    return Strategy::fromJson(
        QJsonObject{{QStringLiteral("key"), QStringLiteral("k-edit")},
                    {QStringLiteral("symbol"), QStringLiteral("1000SATSUSDT")},
                    {QStringLiteral("config"), kLongGridConfig}});
}

// Here the config sits one level deeper, under "detail".
DCAStrategy dcaStrategy()
{
    return DCAStrategy::fromJson(QJsonObject{
        {QStringLiteral("key"), QStringLiteral("k-edit")},
        {QStringLiteral("detail"), QJsonObject{{QStringLiteral("config"), kLongDcaConfig}}}});
}

// Returns a new screen without a parent, which the caller passes on to openScreen. A form given a
// strategy opens for editing; one given std::nullopt, or a key alone, opens as a create form. The
// switch has no default, so a compiler that warns about unhandled enumerators points here when
// Form grows; the null return is reached only by a value outside the enum.
Screen *openForm(Form form)
{
    switch (form) {
    case Form::WhaleOISettings:
        return new WhaleOICreatePage(bnKey());
    case Form::BnGridEdit:
        return new GridForm(Exchange::binance, gridStrategy());
    case Form::OkxGridEdit:
        return new GridForm(Exchange::okx, gridStrategy());
    case Form::BnDcaEdit:
        return new DcaCreatePage(bnKey(), dcaStrategy());
    case Form::OkxDcaEdit:
        return new DcaCreatePage(okxKey(), dcaStrategy());
    case Form::BnGridNew:
        return new GridForm(Exchange::binance, std::nullopt);
    case Form::OkxDcaNew:
        return new DcaCreatePage(okxKey());
    }
    return nullptr;
}

} // namespace

// Lets QTest carry a Form in a column. The macro has to stand at global scope, outside the unnamed
// namespace, and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(Form)

class FormFieldsTest final : public QObject
{
    Q_OBJECT

private:
    // A member, so that it outlives every test function: the shared client is pointed at its
    // address once and used by all of them.
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        // Applied before any widget is built, since the width a text needs depends on the style
        // and font in force.
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
        // Sent as raw bytes to keep each figure as written. Built through QJsonObject, 100000000.0
        // would lose its ".0", and the test below compares that text exactly.
        server.server.on(QStringLiteral("POST"), QStringLiteral("/bnbot/v1/whaleoi/get_settings"),
                         CannedReply::raw(200, kLongSettings, QStringLiteral("application/json")));
    }

    // Seven forms at two widths make 14 rows, named like "OKX grid edit at 360". Values are
    // streamed in the order the columns were added: form, then width.
    void everyFieldShowsItsWholeValue_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<int>("width");
        const std::pair<const char *, Form> forms[] = {
            {"Whale OI settings", Form::WhaleOISettings}, {"Binance grid edit", Form::BnGridEdit},
            {"OKX grid edit", Form::OkxGridEdit},         {"Binance DCA edit", Form::BnDcaEdit},
            {"OKX DCA edit", Form::OkxDcaEdit},           {"Binance grid create", Form::BnGridNew},
            {"OKX DCA create", Form::OkxDcaNew},
        };
        for (const auto &[name, form] : forms) {
            // The window's narrowest, and the test window's width.
            for (const int width : {360, 420})
                QTest::addRow("%s at %d", name, width) << form << width;
        }
    }

    void everyFieldShowsItsWholeValue()
    {
        QFETCH(Form, form);
        QFETCH(int, width);
        TestWindow w;
        // Both keys are set for every row, whichever exchange its form belongs to.
        w.keys().setOkxKey(okxKey());
        w.keys().setBnKey(bnKey());
        w.window.resize(width, 760);
        w.show();
        QPointer<Screen> screen = openForm(form);
        const auto outcome = openScreen(w, screen);
        // Only the settings page is waited for, as its values come from the server's reply; for
        // the other forms the cast gives null and the block is skipped. Comparing one value proves
        // the long figures arrived, so the width check does not pass on other, shorter texts.
        if (auto *settings = qobject_cast<WhaleOICreatePage *>(screen.data())) {
            QTRY_VERIFY_WITH_TIMEOUT(settings->isLoaded(), kWaitMs);
            QCOMPARE(settings->settings().text(WhaleOISetting::fadeMin24hVolume),
                     QStringLiteral("100000000.0"));
        }
        // Layouts settle on posted requests, each of which may post one for its parent.
        for (int round = 0; round < 4; ++round) {
            // A null receiver delivers the pending layout requests of all objects. The fixed
            // number of rounds lets a change climb through nested layouts without risking an
            // endless loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        const QList<QLineEdit *> fields = screen->findChildren<QLineEdit *>();
        // Guards against an empty pass: a screen with no filled, visible fields would have nothing
        // cut off and would satisfy the checks below.
        QVERIFY(std::count_if(fields.cbegin(), fields.cend(), [](const QLineEdit *f) {
                    return f->isVisible() && !f->text().isEmpty();
                }) >= 5);
        // The findings are joined one per line, so a failure shows every cut field at once rather
        // than just the first.
        const QStringList cut = cutOffFields(screen.data());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // Nothing else of the screen is cut by the wider fields.
        const QStringList parts = cutOffParts(&w.window);
        // Checked over the whole window, not the screen alone, because a widened field can push
        // its neighbours out of view.
        QVERIFY2(parts.isEmpty(), qPrintable(parts.join(QLatin1Char('\n'))));
    }

    // A longer value typed into a settings field widens it too, within its row.
    void aTypedValueWidensItsField()
    {
        TestWindow w;
        // The narrowest width leaves a growing field the least room in its row.
        w.window.resize(360, 760);
        w.show();
        QPointer<WhaleOICreatePage> page = new WhaleOICreatePage(bnKey());
        const auto outcome = openScreen(w, page);
        // The starting width must be read after the loaded value is in place, or the growth
        // measured below could come from loading rather than typing.
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), kWaitMs);
        auto *volume = child<QLineEdit>(
            page.data(), WhaleOICreatePage::fieldName(WhaleOISetting::fadeMin24hVolume));
        const int before = volume->width();
        // Selecting first makes the typed text replace the old value instead of being inserted
        // into it. The field goes from the 11 characters of 100000000.0 to the 13 of
        // 25000000000.0, so it has to grow.
        volume->selectAll();
        QTest::keyClicks(volume, QStringLiteral("25000000000.0"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Retried because the new width arrives through the event loop, possibly after more than
        // one layout pass.
        QTRY_VERIFY_WITH_TIMEOUT(volume->width() > before, kWaitMs);
        const QStringList cut = cutOffFields(page.data());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const QStringList parts = cutOffParts(&w.window);
        QVERIFY2(parts.isEmpty(), qPrintable(parts.join(QLatin1Char('\n'))));
    }
};

// Creates the application object that initTestCase reaches through qApp, then runs the test slots.
QTEST_MAIN(FormFieldsTest)
#include "app_form_fields_test.moc"
