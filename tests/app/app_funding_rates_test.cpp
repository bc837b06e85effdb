// The funding rates tab against a scripted pair of bot services: search, the three sort orders,
// rate texts and colours, the fallbacks, the body's states, reloads that keep the view, a
// countdown that skips while a load waits, the countdown while hidden, and opening a row's
// history.
#include "support/funding_support.h"

#include "app/funding/funding_history_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/funding/funding_row_delegate.h"
#include "app/funding/funding_texts.h"
#include "app/theme/funding_style.h"
#include "app/widgets/navigator.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/refresh_bar.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>

#include <future>

namespace {

// Used as the method for each reply scripted in these tests.
const QString GET = QStringLiteral("GET");

// One coin on both exchanges, coins on one exchange only, and a row of each fallback.
const QList<RateSpec> kOkxRows{
    {QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001"), 1700000000000, 8},
    {QStringLiteral("ETH-USDT-SWAP"), QStringLiteral("-0.0003"), 1700000000000, 8},
    {QStringLiteral("SOL-USDT-SWAP"), QStringLiteral("0"), std::nullopt, std::nullopt},
};
// Here the rates are JSON numbers, while the OKX rows carry them as strings, so both forms pass
// through the parser. WBTCUSDT contains BTCUSDT, which shows that a search matches inside an id.
// No two of the six rates are equal, so sorting by rate has a single right answer.
const QList<RateSpec> kBnRows{
    {QStringLiteral("BTCUSDT"), 0.0002, 1700000000000, 4},
    {QStringLiteral("WBTCUSDT"), -0.0001, 1700000000000, 8},
    {QStringLiteral("DOGEUSDT"), 0.0005, 1700000000000, 1},
};

// Shows the rates page as the root of a navigator, as a tab would, so that a history can be pushed
// over it and the back arrow has a root to leave. The accessors find widgets by object name and
// return null or fail as the helper does.
struct Host
{
    Host()
    {
        // The page is stored while it is being handed to the navigator. Both are raw pointers
        // because the window owns them through their Qt parents.
        navigator = new Navigator(page = new FundingRatesPage, &window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(navigator);
        window.resize(420, 760);
        window.show();
        // Watches the model from before the first reply, so the inserts, moves and removals of
        // loads and searches are checked in each test that uses a Host.
        tester = std::make_unique<QAbstractItemModelTester>(
            page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    [[nodiscard]] QLineEdit *search() const
    {
        return child<QLineEdit>(page, QStringLiteral("searchField"));
    }
    [[nodiscard]] QComboBox *sort() const
    {
        return child<QComboBox>(page, QStringLiteral("sortSelector"));
    }
    [[nodiscard]] QListView *list() const
    {
        return child<QListView>(page, QStringLiteral("fundingList"));
    }
    // Names the widget in front of the body's stack: loadingState, listState, emptyState or
    // errorState.
    [[nodiscard]] QString state() const
    {
        return child<QStackedWidget>(page, QStringLiteral("fundingBody"))
            ->currentWidget()
            ->objectName();
    }
    // The text of the row that closes the list, or "" when the list has none.
    [[nodiscard]] QString countLine() const
    {
        const FundingRatesModel *model = page->model();
        // The count is a row of the model, placed after the rates. With no rows at all this asks
        // for row -1, which must not pass as a count line.
        const QModelIndex last = model->index(model->rowCount() - 1);
        return FundingRatesModel::isCountLine(last) ? last.data().toString() : QString();
    }
    // The exchange is put before the id, as in BN:BTCUSDT, to keep equal coins apart. It reads
    // rows(), so the count line is not part of the result.
    [[nodiscard]] QStringList shown() const
    {
        QStringList out;
        for (const FundingRate &row : page->model()->rows())
            out << row.exchange + QLatin1Char(':') + row.instId;
        return out;
    }
    // The line edit creates the button for its clear action by itself, so there is no name to look
    // it up by. The action is found first and then the tool button it is associated with; null
    // means that no button shows the action.
    [[nodiscard]] QWidget *clearButton() const
    {
        auto *action = page->findChild<QAction *>(QStringLiteral("clearSearch"));
        for (QObject *object : action->associatedObjects()) {
            if (auto *button = qobject_cast<QToolButton *>(object))
                return button;
        }
        return nullptr;
    }

    // Declared first and so destroyed last, after the model tester, which then never outlasts the
    // model it watches.
    QWidget window;
    FundingRatesPage *page;
    Navigator *navigator;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Makes ids C000-USDT-SWAP, C001-USDT-SWAP and so on. The rates rise by 0.00001 from row to row,
// centred on the shift, so the default order, lowest first, is the order of the numbers.
QList<RateSpec> manyRows(int count, double shift)
{
    QList<RateSpec> rows;
    for (int i = 0; i < count; ++i) {
        // For 300 rows and no shift the first rate is (0 - 150) * 0.00001 = -0.0015. The number is
        // padded to three digits, so a search for c00 finds C000 to C009 and nothing else.
        rows.append({QStringLiteral("C%1-USDT-SWAP").arg(i, 3, 10, QLatin1Char('0')),
                     (i - count / 2) * 0.00001 + shift, 1700000000000, 8});
    }
    return rows;
}

} // namespace

class FundingRatesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void query_data();
    void query();
    void clearIconEmptiesTheQuery();
    void sortOrders_data();
    void sortOrders();
    void rateTextsAndColours_data();
    void rateTextsAndColours();
    void rowTexts_data();
    void rowTexts();
    void theTooltipShowsTheIdAsTyped_data();
    void theTooltipShowsTheIdAsTyped();
    void rowTextsFollowTheirRows();
    void spinnerUntilTheFirstRows();
    void bothServicesDownKeepTheLastRatesAndAnnounceOnce();
    void reloadKeepsScrollQueryAndRows();
    void theNewestLoadWins();
    void aTickSkipsWhileTheLastLoadRuns();
    void theCountClosesTheScrollingList();
    void countdownReloadsWhileHidden();
    void tapOpensHistoryAndBackReturns();
    void theKeyboardOpensARowsHistoryAndComesBack();
    void backArrowGoesToTheRootOfTheWindow();

private:
    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_cookies;
};

// The server comes first because the shared client needs its address. One client serves all the
// tests, so none of them may leave a request behind that would disturb the next.
void FundingRatesTest::initTestCase()
{
    useChinaTime();
    m_server = std::make_unique<TestServer>();
    initSharedClient(m_server->baseUrl(), m_cookies);
}

// Puts the standard replies back before each test and data row, since many tests replace them, and
// empties the request log so that counts start at zero.
// bothServicesDownKeepTheLastRatesAndAnnounceOnce() also calls it by hand to bring the services
// back.
void FundingRatesTest::init()
{
    m_server->on(GET, kOkxRates, okxRates(kOkxRows));
    m_server->on(GET, kBnRates, bnRates(kBnRows));
    m_server->clearRequests();
}

// The search ignores case and blanks at either end and matches any part of an id. It works on the
// id as the exchange writes it, not on the coin.
void FundingRatesTest::query_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows"); // in the default order, lowest rate first

    QTest::newRow("lower case matches both exchanges' ids")
        << QStringLiteral("btc")
        << QStringList{QStringLiteral("BN:WBTCUSDT"), QStringLiteral("OKX:BTC-USDT-SWAP"),
                       QStringLiteral("BN:BTCUSDT")};
    QTest::newRow("blanks around are trimmed")
        << QStringLiteral("  btc  ")
        << QStringList{QStringLiteral("BN:WBTCUSDT"), QStringLiteral("OKX:BTC-USDT-SWAP"),
                       QStringLiteral("BN:BTCUSDT")};
    // Only OKX ids have hyphens, so this leaves the Binance rows out; the form without a hyphen
    // below leaves out the OKX ones.
    QTest::newRow("the OKX form of an id")
        << QStringLiteral("btc-usdt") << QStringList{QStringLiteral("OKX:BTC-USDT-SWAP")};
    QTest::newRow("the Binance form of an id")
        << QStringLiteral("BtcUsdt")
        << QStringList{QStringLiteral("BN:WBTCUSDT"), QStringLiteral("BN:BTCUSDT")};
    // After trimming nothing is left, which counts as no search at all, not as a search for
    // blanks.
    QTest::newRow("blank only shows everything")
        << QStringLiteral("   ")
        << QStringList{QStringLiteral("OKX:ETH-USDT-SWAP"), QStringLiteral("BN:WBTCUSDT"),
                       QStringLiteral("OKX:SOL-USDT-SWAP"), QStringLiteral("OKX:BTC-USDT-SWAP"),
                       QStringLiteral("BN:BTCUSDT"),        QStringLiteral("BN:DOGEUSDT")};
    QTest::newRow("nothing matches") << QStringLiteral("xyz") << QStringList{};
}

void FundingRatesTest::query()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);

    // The list is checked right after the last key, without waiting, so the filter has to run
    // within the key event and not on a timer.
    QTest::keyClicks(host.search(), typed);
    QCOMPARE(host.shown(), rows);
    if (rows.isEmpty()) {
        QCOMPARE(host.state(), QStringLiteral("emptyState"));
        // With no match the count line is gone as well, in place of a line that says 0.
        QCOMPARE(host.countLine(), QString());
        // The label is looked up inside the empty state, as stateText is also the name used in
        // other states.
        QCOMPARE(child<QLabel>(host.page->findChild<QWidget *>(QStringLiteral("emptyState")),
                               QStringLiteral("stateText"))
                     ->text(),
                 QStringLiteral("没有找到匹配的交易对"));
    } else {
        QCOMPARE(host.state(), QStringLiteral("listState"));
        // The number is that of the rows shown, such as 3 for btc, not of all the rates loaded.
        QCOMPARE(host.countLine(), QString::number(rows.size()) + QStringLiteral(" 个交易对"));
    }
}

void FundingRatesTest::clearIconEmptiesTheQuery()
{
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    QWidget *clear = host.clearButton();
    QVERIFY(clear);
    // With an empty field there is nothing to clear, so the button exists but is hidden.
    QVERIFY(!clear->isVisible());

    QTest::keyClicks(host.search(), QStringLiteral("doge"));
    QVERIFY(clear->isVisible());
    QCOMPARE(host.shown(), QStringList{QStringLiteral("BN:DOGEUSDT")});

    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(host.search()->text(), QString());
    // All three rows of each exchange are back, which shows that clearing runs the search again
    // and does not just empty the field.
    QCOMPARE(host.page->model()->rateCount(), 6);
    QVERIFY(!clear->isVisible());
}

// The first column is the number of steps down from the initial choice, so 0 also tests the order
// the page starts with.
void FundingRatesTest::sortOrders_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("rate low to high, the first choice")
        << 0 << QStringLiteral("费率 低→高")
        << QStringList{QStringLiteral("OKX:ETH-USDT-SWAP"), QStringLiteral("BN:WBTCUSDT"),
                       QStringLiteral("OKX:SOL-USDT-SWAP"), QStringLiteral("OKX:BTC-USDT-SWAP"),
                       QStringLiteral("BN:BTCUSDT"),        QStringLiteral("BN:DOGEUSDT")};
    QTest::newRow("rate high to low")
        << 1 << QStringLiteral("费率 高→低")
        << QStringList{QStringLiteral("BN:DOGEUSDT"),       QStringLiteral("BN:BTCUSDT"),
                       QStringLiteral("OKX:BTC-USDT-SWAP"), QStringLiteral("OKX:SOL-USDT-SWAP"),
                       QStringLiteral("BN:WBTCUSDT"),       QStringLiteral("OKX:ETH-USDT-SWAP")};
    // The order is by coin, not by id or by exchange. BTC is on both exchanges, and the tie goes
    // to Binance; WBTC is a coin of its own and comes last.
    QTest::newRow("coin A to Z, the Binance row of a coin first")
        << 2 << QStringLiteral("币种 A→Z")
        << QStringList{QStringLiteral("BN:BTCUSDT"),        QStringLiteral("OKX:BTC-USDT-SWAP"),
                       QStringLiteral("BN:DOGEUSDT"),       QStringLiteral("OKX:ETH-USDT-SWAP"),
                       QStringLiteral("OKX:SOL-USDT-SWAP"), QStringLiteral("BN:WBTCUSDT")};
}

void FundingRatesTest::sortOrders()
{
    QFETCH(int, downPresses);
    QFETCH(QString, label);
    QFETCH(QStringList, rows);
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    QCOMPARE(host.sort()->count(), 3);

    // On a closed combo box each Down key selects the next entry, and the list is sorted at once.
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(host.sort(), Qt::Key_Down);
    QCOMPARE(host.sort()->currentText(), label);
    QCOMPARE(host.shown(), rows);

    // The order holds through a query and back.
    QTest::keyClicks(host.search(), QStringLiteral("t"));
    // Every id contains a t, so the query hid nothing, but it did make the page filter its rows
    // again, and so does deleting it.
    QTest::keyClick(host.search(), Qt::Key_Backspace);
    QCOMPARE(host.shown(), rows);
}

// The sign picks the colour, and zero has one of its own. A positive or zero rate gets a plus
// added, while a negative one already has its minus. The rates come as a string, as a number and
// as a missing value.
void FundingRatesTest::rateTextsAndColours_data()
{
    QTest::addColumn<QJsonValue>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    const FundingStyle &style = FundingStyle::get();

    QTest::newRow("above 0: plus, green")
        << QJsonValue(QStringLiteral("0.0001")) << QStringLiteral("+0.0100%") << style.positive;
    QTest::newRow("exactly 0: plus, text colour")
        << QJsonValue(QStringLiteral("0")) << QStringLiteral("+0.0000%") << style.zero;
    QTest::newRow("missing counts as 0")
        << QJsonValue(QJsonValue::Undefined) << QStringLiteral("+0.0000%") << style.zero;
    QTest::newRow("below 0: its own minus, red")
        << QJsonValue(-0.0001) << QStringLiteral("-0.0100%") << style.negative;
}

void FundingRatesTest::rateTextsAndColours()
{
    QFETCH(QJsonValue, rate);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    // One row on one exchange, so that the first row is the one under test; the other service
    // answers with an empty list.
    m_server->on(GET, kOkxRates, okxRates({{QStringLiteral("BTC-USDT-SWAP"), rate, 1, 8}}));
    m_server->on(GET, kBnRates, bnRates({}));
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    const QModelIndex first = host.page->model()->index(0);
    QCOMPARE(first.data(FundingRatesModel::RateTextRole).toString(), text);

    // The painted rate is in its colour, and in no other rate colour.
    const QImage image = host.list()->viewport()->grab().toImage();
    const QRect row = host.list()->visualRect(first);
    const FundingStyle &style = FundingStyle::get();
    // Same geometry as in the delegate: the padding comes off both sides, and the rate is the
    // second column, index 1.
    QRect rateCell =
        splitColumns(row.adjusted(style.padX, 0, -style.padX, -1), rateColumnWeights()).at(1);
    rateCell.setBottom(row.center().y()); // the rate line, above the next funding time
    QVERIFY(hasColour(image, rateCell, colour));
    // Looking for the two other colours too catches a cell that is painted in more than one of
    // them. It works only because the cell was cut off above the next funding time, whose text has
    // a colour of its own.
    for (const QColor &other : {style.positive, style.negative, style.zero}) {
        if (other != colour)
            QVERIFY(!hasColour(image, rateCell, other));
    }
}

// Covers the fallbacks of the three texts. A missing, zero or negative interval reads 8h, and a
// missing or zero next time reads as two dashes.
void FundingRatesTest::rowTexts_data()
{
    QTest::addColumn<RateSpec>("spec");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("interval");

    // 1700000000000 is 2023-11-14 22:13:20 UTC, 06:13 in the test's local time (UTC+8).
    QTest::newRow("all given") << RateSpec{QStringLiteral("BTC-USDT-SWAP"), 0.0001, 1700000000000,
                                           4}
                               << QStringLiteral("BTC") << QStringLiteral("下次 06:13")
                               << QStringLiteral("4h");
    QTest::newRow("no interval, no next time")
        << RateSpec{QStringLiteral("ETHUSDT"), 0.0001, std::nullopt, std::nullopt}
        << QStringLiteral("ETH") << QStringLiteral("下次 --") << QStringLiteral("8h");
    QTest::newRow("zero interval and next time")
        << RateSpec{QStringLiteral("ETHUSDT"), 0.0001, 0, 0} << QStringLiteral("ETH")
        << QStringLiteral("下次 --") << QStringLiteral("8h");
    // An id that does not end in one of the USDT forms is shown whole. A next time of 1 ms is a
    // real time, unlike 0, and reads 08:00, the epoch at UTC+8.
    QTest::newRow("negative interval")
        << RateSpec{QStringLiteral("X-USDC"), 0.0001, 1, -4} << QStringLiteral("X-USDC")
        << QStringLiteral("下次 08:00") << QStringLiteral("8h");
}

void FundingRatesTest::rowTexts()
{
    QFETCH(RateSpec, spec);
    QFETCH(QString, symbol);
    QFETCH(QString, next);
    QFETCH(QString, interval);
    m_server->on(GET, kOkxRates, okxRates({}));
    // Every row goes through the Binance service, including one with an id in the OKX form, so the
    // coin is taken from the form of the id and not from the exchange.
    m_server->on(GET, kBnRates, bnRates({spec}));
    Host host;
    // Waits for the rate itself, as a count of 1 leaves out the line that closes the list.
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 1, kWaitMs);
    const QModelIndex first = host.page->model()->index(0);
    QCOMPARE(first.data(Qt::DisplayRole).toString(), symbol);
    QCOMPARE(first.data(FundingRatesModel::NextTimeTextRole).toString(), next);
    QCOMPARE(first.data(FundingRatesModel::IntervalTextRole).toString(), interval);
    QCOMPARE(first.data(FundingRatesModel::ExchangeRole).toString(), QStringLiteral("BN"));
}

void FundingRatesTest::theTooltipShowsTheIdAsTyped_data()
{
    QTest::addColumn<QString>("instId");
    QTest::newRow("plain") << QStringLiteral("BTC-USDT-SWAP");
    QTest::newRow("tags") << QStringLiteral("<b>X</b>-USDT-SWAP");
    QTest::newRow("an ampersand") << QStringLiteral("A&B-USDT-SWAP");
}

// A tooltip guesses whether its text is markup; the row's tooltip shows the id as the server
// sent it either way.
void FundingRatesTest::theTooltipShowsTheIdAsTyped()
{
    QFETCH(QString, instId);
    // The model is enough here; no page or server is involved.
    FundingRatesModel model;
    model.setRows({FundingRate::fromJson(QJsonObject{{QStringLiteral("instId"), instId}},
                                         QStringLiteral("OKX"))});
    const QString tip = model.index(0).data(Qt::ToolTipRole).toString();
    // Does what a Qt tooltip does with its text: what looks like markup is laid out as HTML,
    // anything else is shown literally. A raw id with tags would lose them, and an escaped
    // ampersand taken for plain text would show its escape, so the model has to get both right.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText(), instId);
}

void FundingRatesTest::rowTextsFollowTheirRows()
{
    // Every row shows the texts of its own rate, while a query moves rows up and down and after
    // a reload changes the rates in place.
    const auto checkEveryRow = [](const Host &host) {
        // Works out the three texts anew from the rate in the row and compares them with what the
        // model returns. A text that was kept from before a move or a reload shows up as a
        // difference.
        const FundingRatesModel *model = host.page->model();
        // Bounded by rateCount(), because the count line at the end has no rate.
        for (int row = 0; row < model->rateCount(); ++row) {
            const FundingRate &rate = model->rateAt(row);
            const QModelIndex index = model->index(row);
            QCOMPARE(index.data(FundingRatesModel::RateTextRole).toString(),
                     fundingRateText(rate.rate, rate.ratePct));
            QCOMPARE(index.data(FundingRatesModel::NextTimeTextRole).toString(),
                     QStringLiteral("下次 ") + fmtNextTime(rate.nextFundingTime));
            QCOMPARE(index.data(FundingRatesModel::IntervalTextRole).toString(),
                     fmtInterval(rate.fundingIntervalHours));
        }
    };
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 6, kWaitMs);
    checkEveryRow(host);
    QTest::keyClicks(host.search(), QStringLiteral("btc"));
    // The two BTC rows and WBTC remain; they were not next to each other before, so rows in
    // between had to go.
    QCOMPARE(host.page->model()->rateCount(), 3);
    checkEveryRow(host);
    // Three keys for three letters: each step widens the search a little more, so the rows come
    // back in stages and land between the others.
    QTest::keyClick(host.search(), Qt::Key_Backspace);
    QTest::keyClick(host.search(), Qt::Key_Backspace);
    QTest::keyClick(host.search(), Qt::Key_Backspace);
    checkEveryRow(host);

    // BTCUSDT falls from 0.0002 to -0.0009, below every other rate, so the same row gets new texts
    // and also moves to the top. WBTCUSDT keeps its rate but loses its next time.
    m_server->on(GET, kBnRates,
                 bnRates({{QStringLiteral("BTCUSDT"), -0.0009, 1700003600000, 2},
                          {QStringLiteral("WBTCUSDT"), -0.0001, std::nullopt, 8},
                          {QStringLiteral("DOGEUSDT"), 0.0005, 1700000000000, 1}}));
    // The spy has to be connected before the pull starts, or the end of a quick load could be
    // missed.
    QSignalSpy done(host.page->pullToRefresh(), &PullToRefresh::refreshFinished);
    host.page->pullToRefresh()->trigger();
    QVERIFY(done.wait(kWaitMs));
    // Now the lowest rate, so it comes first in the default order.
    QCOMPARE(host.page->model()->rateAt(0).instId, QStringLiteral("BTCUSDT"));
    QCOMPARE(host.page->model()->index(0).data(FundingRatesModel::RateTextRole).toString(),
             QStringLiteral("-0.0900%"));
    checkEveryRow(host);
}

// Both replies are held back, so that the spinner is on screen when the test looks.
void FundingRatesTest::spinnerUntilTheFirstRows()
{
    m_server->on(GET, kOkxRates, okxRates(kOkxRows, 600));
    m_server->on(GET, kBnRates, bnRates(kBnRows, 600));
    Host host;
    // Read before the event loop runs, so the page has to start in this state on its own.
    QCOMPARE(host.state(), QStringLiteral("loadingState"));
    QVERIFY(host.page->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    QVERIFY(!host.page->isLoading());
    QCOMPARE(host.page->model()->rateCount(), 6);
    // Four headings for four columns; the rate is the second, as rateTextsAndColours() assumes
    // when it cuts out its cell.
    QCOMPARE(child<TableHeading>(host.page, QStringLiteral("fundingHeading"))->labels(),
             (QStringList{QStringLiteral("币种"), QStringLiteral("费率"), QStringLiteral("交易所"),
                          QStringLiteral("周期")}));
}

// With both services down a load brings nothing to show: the rates on screen stay, the failure is
// announced once for the streak, and before the first rates its text fills the body.
void FundingRatesTest::bothServicesDownKeepTheLastRatesAndAnnounceOnce()
{
    // The two services fail in different ways, one with a JSON body and one with plain text, so
    // neither kind can pass for a usable reply.
    const auto bothDown = [this]() {
        m_server->on(GET, kOkxRates, CannedReply::json(502, QJsonObject{}));
        m_server->on(GET, kBnRates, CannedReply::raw(500, "oops", QStringLiteral("text/plain")));
    };
    bothDown();
    // Built without a Host, because the announcements are read from the log of the TestWindow.
    auto *page = new FundingRatesPage;
    TestWindow w(page);
    w.show();
    const auto state = [page]() {
        return child<QStackedWidget>(page, QStringLiteral("fundingBody"))
            ->currentWidget()
            ->objectName();
    };
    // Pulls once and waits until the refresh has ended, whether or not the load brought rates;
    // false means that it did not end in time.
    const auto reload = [page]() {
        QSignalSpy done(page->pullToRefresh(), &PullToRefresh::refreshFinished);
        page->pullToRefresh()->trigger();
        return done.wait(kWaitMs);
    };
    // This is the page's own first load. It has no earlier rates to fall back on, so the error
    // fills the body.
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("errorState"), kWaitMs);
    QVERIFY(page->rates().isEmpty());
    QVERIFY(!page->errorText().isEmpty());
    // The first failure of a streak is announced with the same text that the body shows.
    QCOMPARE(w.log.count(), 1);
    QCOMPARE(w.log.lastKind(), QStringLiteral("error"));
    QCOMPARE(w.log.last(), page->errorText());
    QVERIFY(reload());
    // The second failure belongs to the same streak and stays silent.
    QCOMPARE(w.log.count(), 1);

    // Brings both services back by scripting the standard replies again.
    init();
    QVERIFY(reload());
    QCOMPARE(page->rates().size(), 6);
    QCOMPARE(state(), QStringLiteral("listState"));
    // A good load is not announced, but it ends the streak, so the next failure counts as new.
    QCOMPARE(w.log.count(), 1);

    // Gone again: the six rows stay through a streak of failed loads, announced once.
    bothDown();
    QVERIFY(reload());
    QVERIFY(reload());
    // Two failed loads add a single announcement, from 1 to 2.
    QCOMPARE(w.log.count(), 2);
    QCOMPARE(w.log.lastKind(), QStringLiteral("error"));
    QCOMPARE(page->rates().size(), 6);
    QCOMPARE(page->model()->rateCount(), 6);
    // Now there are rates to show, so the list stays in front and the error is not put in its
    // place.
    QCOMPARE(state(), QStringLiteral("listState"));

    // One service answering is a good load; a later failure starts a new streak.
    m_server->on(GET, kBnRates, bnRates(kBnRows));
    QVERIFY(reload());
    // Only Binance answers, and its three rows are all that is left: the OKX rows of earlier loads
    // are dropped, not mixed with newer ones.
    QCOMPARE(page->model()->rateCount(), 3);
    QCOMPARE(w.log.count(), 2);
    bothDown();
    QVERIFY(reload());
    // The good load in between ended the streak, so this failure is announced again.
    QCOMPARE(w.log.count(), 3);
    QCOMPARE(page->model()->rateCount(), 3);
}

void FundingRatesTest::reloadKeepsScrollQueryAndRows()
{
    m_server->on(GET, kOkxRates, okxRates(manyRows(300, 0)));
    m_server->on(GET, kBnRates, bnRates({}));
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 300, kWaitMs);
    // Every id begins with C, so the search is active without hiding a row.
    QTest::keyClicks(host.search(), QStringLiteral("c"));
    QScrollBar *bar = host.list()->verticalScrollBar();
    // The list must be longer than the viewport, or the scroll position would prove nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // Only the row number of this index is used after the reload; a plain QModelIndex must not be
    // followed through changes of the model.
    const QModelIndex top = host.list()->indexAt(QPoint(10, 10));
    // A reset would make the view forget its position and selection, so the model has to report
    // its changes row by row. The spy counts any reset during the reload.
    QSignalSpy resets(host.page->model(), &QAbstractItemModel::modelReset);

    // The next load brings other rates and one row less.
    QList<RateSpec> moved = manyRows(299, 0.001);
    m_server->on(GET, kOkxRates, okxRates(moved));
    QSignalSpy done(host.page->pullToRefresh(), &PullToRefresh::refreshFinished);
    host.page->pullToRefresh()->trigger();
    QVERIFY(done.wait(kWaitMs));

    QCOMPARE(host.page->model()->rateCount(), 299);
    // With 299 rows the first rate is (0 - 149) * 0.00001 + 0.001 = -0.00049, which is -0.0490 %.
    // That the value is new proves that the reload really took effect.
    QCOMPARE(host.page->model()->rateAt(0).ratePct, QStringLiteral("-0.0490"));
    QCOMPARE(resets.count(), 0);
    // The bar was at half its range, so one row less at the end cannot push the position back.
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(host.list()->indexAt(QPoint(10, 10)).row(), top.row());
    QCOMPARE(host.search()->text(), QStringLiteral("c"));
    QCOMPARE(host.state(), QStringLiteral("listState"));
}

// A pull whose reply is slow, overtaken by a countdown reload answered at once: the slow reply,
// arriving last, must not put older rates back on screen.
void FundingRatesTest::theNewestLoadWins()
{
    // The three loads bring 3, 5 and 7 rows, so the row count tells which of them is on screen.
    m_server->on(GET, kOkxRates, okxRates(manyRows(3, 0)));
    m_server->on(GET, kBnRates, bnRates({}));
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 3, kWaitMs);

    // The pull will get this reply, held back long enough for a newer load to finish first.
    m_server->on(GET, kOkxRates, okxRates(manyRows(5, 0), 1500));
    QSignalSpy pulled(host.page->pullToRefresh(), &PullToRefresh::refreshFinished);
    host.page->pullToRefresh()->trigger();
    // The first request was the initial load, the second is the pull. Waiting until the server has
    // it ensures that the pull is answered with the five rows and not with the reply scripted
    // next.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(kOkxRates).size(), 2, kWaitMs);

    m_server->on(GET, kOkxRates, okxRates(manyRows(7, 0)));
    // An interval of 1 ms makes the countdown run out almost at once; restart() makes the new
    // interval count from now.
    host.page->refreshBar()->setInterval(std::chrono::milliseconds(1));
    host.page->refreshBar()->restart();
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 7, kWaitMs);
    // Back to a long interval, so that no further tick loads again while the slow reply is
    // awaited.
    host.page->refreshBar()->setInterval(std::chrono::milliseconds(30000));
    host.page->refreshBar()->restart();

    // The slow reply may have come in while the newer rows were awaited.
    QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 1, kWaitMs);
    // The pull has ended, yet its five rows did not replace the seven.
    QCOMPARE(host.page->model()->rateCount(), 7);
}

void FundingRatesTest::aTickSkipsWhileTheLastLoadRuns()
{
    // The reply is tied to a promise instead of a delay, so the load lasts for as long as the test
    // needs, however slow the machine is.
    std::promise<void> release;
    CannedReply held = okxRates(manyRows(3, 0));
    held.heldUntil = release.get_future().share();
    m_server->on(GET, kOkxRates, held);
    m_server->on(GET, kBnRates, bnRates({}));
    Host host;
    // From here on the first load is known to be waiting at the server.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(kOkxRates).size(), 1, kWaitMs);
    RefreshBar *bar = host.page->refreshBar();
    int ticks = 0;
    // Counts the countdown's own signal. Without it, a countdown that stood still would also leave
    // the request count at 1, and the test would pass for the wrong reason.
    connect(bar->findChild<RefreshCountdown *>(), &RefreshCountdown::finished, bar,
            [&ticks]() { ++ticks; });
    bar->setInterval(std::chrono::milliseconds(30));
    bar->restart();
    // Three full rounds of the countdown go by while the one load is held.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, kWaitMs);
    // Stops the quick ticks before the reply is let go, since a tick after that would rightly load
    // again and spoil the counts below. It also keeps the signal from arriving once the counter
    // has gone out of scope.
    bar->setInterval(std::chrono::milliseconds(30000));
    bar->restart();

    release.set_value();
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 3, kWaitMs);
    // The list can fill while another request is still on its way, so the client must be idle
    // before the requests are counted.
    QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    // One request to each service, that of the initial load: the ticks were skipped, not queued up
    // for later.
    QCOMPARE(m_server->requestsTo(kOkxRates).size(), 1);
    QCOMPARE(m_server->requestsTo(kBnRates).size(), 1);
}

void FundingRatesTest::theCountClosesTheScrollingList()
{
    m_server->on(GET, kOkxRates, okxRates(manyRows(40, 0)));
    m_server->on(GET, kBnRates, bnRates({}));
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.page->model()->rateCount(), 40, kWaitMs);
    // Forty rates and the line that closes the list, which sits at index 40.
    QCOMPARE(host.page->model()->rowCount(), 41);
    QCOMPARE(host.countLine(), QStringLiteral("40 个交易对"));
    QListView *list = host.list();
    const QModelIndex count = host.page->model()->index(40);
    const QModelIndex lastRate = host.page->model()->index(39);

    // At the top of a long list the count is out of sight, below the rows...
    QVERIFY(!list->viewport()->rect().intersects(list->visualRect(count)));
    // ...and it scrolls in after the last rate, as the end of the list.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Read after scrolling, because visualRect() is relative to the viewport.
    const QRect countRect = list->visualRect(count);
    QVERIFY(list->viewport()->rect().contains(countRect));
    // The bottom of a QRect is its last line inside, so a row that follows directly starts one
    // below it.
    QCOMPARE(countRect.top(), list->visualRect(lastRate).bottom() + 1);
    QCOMPARE(countRect.bottom(), list->viewport()->rect().bottom());
    // The count line has a height of its own, smaller than that of a rate, so the view cannot
    // assume equal rows.
    QVERIFY(countRect.height() < list->visualRect(lastRate).height());

    // The count is not an entry: tapping it opens nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, countRect.center());
    // No screen was pushed, so the root is still in front.
    QCOMPARE(host.navigator->depth(), 0);

    // A search narrows the count with the rows.
    QTest::keyClicks(host.search(), QStringLiteral("c00"));
    // C000 to C009 are the ten ids out of forty that contain c00.
    QCOMPARE(host.page->model()->rateCount(), 10);
    QCOMPARE(host.countLine(), QStringLiteral("10 个交易对"));
}

void FundingRatesTest::countdownReloadsWhileHidden()
{
    Host host;
    // The normal interval is 30 seconds, far too long to wait for here, which is why the test
    // shortens it below.
    QCOMPARE(host.page->refreshBar()->interval().count(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    // Only the initial load so far, so the second request seen later has to come from the
    // countdown.
    QCOMPARE(m_server->requestsTo(kOkxRates).size(), 1);

    // Another tab in front: the page is hidden but its countdown goes on.
    host.page->hide();
    QVERIFY(!host.page->isVisible());
    host.page->refreshBar()->setInterval(std::chrono::milliseconds(50));
    host.page->refreshBar()->restart();
    // At least 2, not exactly 2, as with 50 ms the countdown may have run out several times by the
    // time the test looks.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestsTo(kOkxRates).size() >= 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestsTo(kBnRates).size() >= 2, kWaitMs);
}

void FundingRatesTest::tapOpensHistoryAndBackReturns()
{
    m_server->on(GET, kOkxHistory, historyReply({{1700000000000, QStringLiteral("0.0001")}}));
    Host host;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    // The full id leaves a single row, so the row to tap is at index 0 whatever the sort order.
    QTest::keyClicks(host.search(), QStringLiteral("btc-usdt-swap"));
    QCOMPARE(host.page->model()->rateCount(), 1);

    const QRect row = host.list()->visualRect(host.page->model()->index(0));
    // The click goes to the viewport, because that is the widget which receives a list's mouse
    // events and the one visualRect() refers to.
    QTest::mouseClick(host.list()->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(host.navigator->depth(), 1);
    // Null if some other screen was opened, which the next check reports before the pointer is
    // used.
    auto *history = qobject_cast<FundingHistoryPage *>(host.navigator->top());
    QVERIFY(history);
    QCOMPARE(history->row().instId, QStringLiteral("BTC-USDT-SWAP"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(kOkxHistory).size(), 1, kWaitMs);
    QCOMPARE(m_server->requestsTo(kOkxHistory).first().target,
             QStringLiteral("/okxbot/v1/funding/history?instId=BTC-USDT-SWAP"));
    // Lets the history finish before going back, so the page is not closed in the middle of its
    // load.
    QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), kWaitMs);

    QTest::mouseClick(child(history, QStringLiteral("backButton")), Qt::LeftButton);
    QCOMPARE(host.navigator->depth(), 0);
    QVERIFY(host.page->isVisible());
    // The rates page was only covered and not rebuilt, so its search is still there.
    QCOMPARE(host.search()->text(), QStringLiteral("btc-usdt-swap"));
    // Opening a history does not reload the rates.
    QCOMPARE(m_server->requestsTo(kOkxRates).size(), 1);
}

void FundingRatesTest::theKeyboardOpensARowsHistoryAndComesBack()
{
    m_server->on(GET, kOkxHistory, historyReply({{1700000000000, QStringLiteral("0.0001")}}));
    Host host;
    // Without an active window no widget has the keyboard focus, and the keys below would go
    // nowhere.
    QApplication::setActiveWindow(&host.window);
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("listState"), kWaitMs);
    QWidget *window = &host.window;
    QVERIFY(tabTo(window, host.search()));
    // Matches the three OKX rows only, so the second row is an OKX id whose history reply was
    // scripted above. In the default order they are ETH, SOL and BTC.
    typeKeys(window, QStringLiteral("usdt-swap"));
    QVERIFY(host.page->model()->rateCount() > 1);
    QVERIFY(tabTo(window, host.list()));
    // Reaching the list with Tab is enough to make its first row current; no click is needed.
    QCOMPARE(host.list()->currentIndex().row(), 0);
    press(window, Qt::Key_Down);
    // Read before Return is pressed, while the rates are in front, to compare with the row that
    // the history receives.
    const QString second = host.page->model()->rateAt(1).instId;
    press(window, Qt::Key_Return);
    QCOMPARE(host.navigator->depth(), 1);
    auto *history = qobject_cast<FundingHistoryPage *>(host.navigator->top());
    QVERIFY(history);
    QCOMPARE(history->row().instId, second);
    QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), kWaitMs);
    // Escape does the same as the back arrow of the history page.
    press(window, Qt::Key_Escape);
    QCOMPARE(host.navigator->depth(), 0);
    QCOMPARE(host.search()->text(), QStringLiteral("usdt-swap"));
}

// At the root there is nothing to pop, so the navigator passes the request on as a signal and
// leaves it to the surrounding window to act on it.
void FundingRatesTest::backArrowGoesToTheRootOfTheWindow()
{
    Host host;
    QSignalSpy rootBack(host.navigator, &Navigator::rootBackRequested);
    QTest::mouseClick(child(host.page, QStringLiteral("backButton")), Qt::LeftButton);
    QCOMPARE(rootBack.count(), 1);
}

// The tests run in one process against the same shared client and server, one after the other in
// the order of their declaration.
QTEST_MAIN(FundingRatesTest)
#include "app_funding_rates_test.moc"
