// The funding history screen against a scripted bot service: records newest first with their
// statistics and distribution bars, the body's states, the current rate, and the request's
// percent-encoded instrument id, and the export of the records through the save dialog.
#include "support/export_dialog.h"
#include "support/funding_support.h"

#include "app/funding/funding_history_page.h"
#include "app/funding/funding_row_delegate.h"
#include "app/funding/funding_texts.h"
#include "app/theme/funding_style.h"
#include "app/utils/csv_export.h"
#include "app/widgets/chip.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/navigator.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QStackedWidget>

namespace {

// Serves both to script the server's replies and to check the method of the recorded request.
const QString GET = QStringLiteral("GET");

// Goes through FundingRate::fromJson, so the page gets a row parsed from JSON as in the app, with
// whatever the parser derives from the rate. Only the id and the rate are given; every other field
// takes the parser's default.
FundingRate rateRow(const QString &exchange, const QString &instId, const QString &rate)
{
    return FundingRate::fromJson(
        QJsonObject{{QStringLiteral("instId"), instId}, {QStringLiteral("fundingRate"), rate}},
        exchange);
}

// Puts a history page on top of a blank root screen in a window of its own. The window must be
// shown and the navigator laid out, because the tests read visibility and grabbed pixels, which
// mean nothing for a widget that was never shown.
struct Host
{
    // The default client must have been set up by initTestCase() first. A test can pass a client
    // of its own, which then has to outlive the Host.
    explicit Host(FundingRate row, ApiClient &client = ApiClient::shared())
        : navigator(new QWidget, &window)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(&navigator);
        window.resize(420, 760);
        window.show();
        page = new FundingHistoryPage(std::move(row), nullptr, client);
        // Attached before the push and before the event loop runs again, so the change from an
        // empty model to a filled one is checked as well. In QtTest mode an inconsistent row
        // signal fails the running test.
        tester = std::make_unique<QAbstractItemModelTester>(
            page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The task is kept so that a test can await what the screen returns when it closes.
        result = navigator.push(page);
    }

    // The body is a stack with one widget per state, so the object name of the widget in front
    // tells the state: loadingState, tableState, emptyState or errorState.
    [[nodiscard]] QString state() const
    {
        return child<QStackedWidget>(page, QStringLiteral("historyBody"))
            ->currentWidget()
            ->objectName();
    }
    [[nodiscard]] QLabel *label(const QString &name) const { return child<QLabel>(page, name); }
    [[nodiscard]] QListView *list() const
    {
        return child<QListView>(page, QStringLiteral("historyList"));
    }
    // isVisible() also needs every ancestor to be shown, so this holds only while the page itself
    // is on screen.
    [[nodiscard]] bool statisticsShown() const
    {
        return child(page, QStringLiteral("statistics"))->isVisible();
    }

    // Declared before the navigator on purpose. Members are destroyed in reverse order, so the
    // navigator leaves its parent before the window goes; the other way round the window would
    // delete a child that is a member of this struct.
    QWidget window;
    Navigator navigator;
    // Turns null when the navigator's page is destroyed, which is how backClosesTheScreen() sees
    // that the page is gone.
    QPointer<FundingHistoryPage> page;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QCoro::Task<Screen::Result> result;
};

// The painted bar of `row`: how much of the track it covers and whether it is green or red.
struct PaintedBar
{
    // Share of the track's width, from 0 for no bar to 1 for a full one.
    double fraction = 0;
    // At most one of the two flags is set, and neither is when the sampled pixel is close to grey.
    bool green = false;
    bool red = false;
};

// Measures the bar from pixels instead of asking the model, so a delegate that ignores the
// fraction or the sign is caught. The row must be scrolled into view, and widget coordinates are
// used as image pixels, which fits a device pixel ratio of 1.
PaintedBar paintedBar(QListView *list, int row)
{
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const FundingStyle &style = FundingStyle::get();
    // The cell is found with the column weights and the padding of the style, and the bar's column
    // is the third, index 2. The bottom pixel of the row is left out.
    const QRect cell =
        splitColumns(rect.adjusted(style.padX, 0, -style.padX, -1), historyColumnWeights()).at(2);
    const QRect track = FundingHistoryDelegate::trackRect(cell).toAlignedRect();
    const int y = track.center().y();
    // Grey has equal red and green, so a gap above 30 marks the bar. The stripe and the empty
    // track must stay within that gap to count as background.
    auto coloured = [&](int x) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - c.green()) > 30;
    };
    // Starting one pixel left of the track makes a missing bar come out as width 0.
    int right = track.left() - 1;
    // Keeps the last coloured pixel, on the premise that a bar starts at the track's left edge.
    for (int x = track.left(); x <= track.right(); ++x) {
        if (coloured(x))
            right = x;
    }
    PaintedBar bar;
    // Both ends count, hence the + 1: with a track from 200 to 299 and the last coloured pixel at
    // 259, the result is 60 / 100 = 0.6.
    bar.fraction = double(right - track.left() + 1) / track.width();
    // Sampled halfway along the bar, away from its ends. Without a bar the offset is -1 / 2, which
    // is 0 in integer division, so the first track pixel is read and neither flag is set.
    const QColor middle = image.pixelColor(track.left() + (right - track.left()) / 2, y);
    bar.green = middle.green() > middle.red() + 30;
    bar.red = middle.red() > middle.green() + 30;
    return bar;
}

} // namespace

class FundingHistoryTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void newestFirstWithStatisticsAndBars();
    void allZeroRatesShowRedStubs();
    void loadingHidesStatistics();
    void noRecords_data();
    void noRecords();
    void faultShowsItsText();
    void currentRateComesFromTheRow_data();
    void currentRateComesFromTheRow();
    void timeTexts_data();
    void timeTexts();
    void requestIdIsPercentEncoded_data();
    void requestIdIsPercentEncoded();
    void backClosesTheScreen();
    void exportWritesTheRecordsNewestFirst();
    void cancelledExportWritesNothing();
    void anExportWhoseWindowClosesEnds();

private:
    // One server for the whole class, created in initTestCase().
    std::unique_ptr<TestServer> m_server;
    // Removed from disk with the test object, so the shared client has its cookie folder through
    // all the tests.
    QTemporaryDir m_cookies;
};

// Runs once, before any test. The local time is set here because the expected texts are at UTC+8,
// and the server has to exist before the client can be given its address.
void FundingHistoryTest::initTestCase()
{
    useChinaTime();
    m_server = std::make_unique<TestServer>();
    initSharedClient(m_server->baseUrl(), m_cookies);
}

// Runs before each test and each data row, so requestIdIsPercentEncoded() can count requests from
// zero.
void FundingHistoryTest::init()
{
    m_server->clearRequests();
}

void FundingHistoryTest::newestFirstWithStatisticsAndBars()
{
    // Oldest first, as Binance sends them.
    m_server->on(GET, kBnHistory,
                 historyReply({{1710374400000, QStringLiteral("0.0001")},
                               {1710403200000, QStringLiteral("-0.0003")},
                               {1710432000000, QStringLiteral("0.0005")}}));
    Host host(rateRow(QStringLiteral("BN"), QStringLiteral("BTCUSDT"), QStringLiteral("0.0002")));
    // The reply comes in through the event loop, so the state is polled until the table is in
    // front or kWaitMs has passed.
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);
    QVERIFY(host.statisticsShown());

    FundingHistoryModel *model = host.page->model();
    QCOMPARE(model->rowCount(), 3);
    const QList<qint64> times{model->records()[0].fundingTime, model->records()[1].fundingTime,
                              model->records()[2].fundingTime};
    QCOMPARE(times, (QList<qint64>{1710432000000, 1710403200000, 1710374400000}));
    // 2024-03-14 16:00 UTC is 03/15 00:00 at UTC+8.
    QCOMPARE(model->index(0).data(FundingHistoryModel::TimeTextRole).toString(),
             QStringLiteral("03/15 00:00"));
    // A rate is a fraction and the text a percentage with four decimals: -0.0003 becomes -0.0300%.
    QCOMPARE(model->index(1).data(FundingHistoryModel::RateTextRole).toString(),
             QStringLiteral("-0.0300%"));
    // The largest distance from zero, here from the positive 0.0005; it is what the bars are
    // scaled by.
    QCOMPARE(model->maxAbsRate(), 0.0005);

    const FundingStyle &style = FundingStyle::get();
    // The average is (0.0001 - 0.0003 + 0.0005) / 3 = 0.0001, shown as +0.0100%. The count has no
    // sign and is expected in the colour of a zero rate.
    const struct
    {
        QString name;
        QString text;
        QColor colour;
    } figures[] = {
        {QStringLiteral("statAverage"), QStringLiteral("+0.0100%"), style.positive},
        {QStringLiteral("statHighest"), QStringLiteral("+0.0500%"), style.positive},
        {QStringLiteral("statLowest"), QStringLiteral("-0.0300%"), style.negative},
        {QStringLiteral("statCount"), QStringLiteral("3"), style.zero},
    };
    for (const auto &figure : figures) {
        QCOMPARE(host.label(figure.name)->text(), figure.text);
        // The text can be right while the colour is wrong, so the colour is looked for in the
        // painted label; the figure's name tells which one failed.
        QVERIFY2(hasColour(host.label(figure.name)->grab().toImage(),
                           host.label(figure.name)->rect(), figure.colour),
                 qPrintable(figure.name));
    }

    // Newest first: 0.0005, -0.0003, 0.0001 cover 100 %, 60 % and 20 % of the track.
    const struct
    {
        double fraction;
        bool green;
    } bars[] = {{1.0, true}, {0.6, false}, {0.2, true}};
    for (int row = 0; row < 3; ++row) {
        // The fractions are quotients such as 0.0003 / 0.0005, which need not be exactly 0.6;
        // QCOMPARE compares doubles with a relative tolerance.
        QCOMPARE(model->index(row).data(FundingHistoryModel::BarFractionRole).toDouble(),
                 bars[row].fraction);
        const PaintedBar painted = paintedBar(host.list(), row);
        // Painted edges fall on whole pixels, so 0.04 of the track is allowed, which still tells
        // 0.2, 0.6 and 1.0 apart.
        QVERIFY2(std::abs(painted.fraction - bars[row].fraction) < 0.04,
                 qPrintable(QString::number(painted.fraction)));
        QCOMPARE(painted.green, bars[row].green);
        QCOMPARE(painted.red, !bars[row].green);
    }

    // Even rows carry the stripe, odd rows none.
    const QImage image = host.list()->viewport()->grab().toImage();
    // The same spot near the corner is read in both rows, so a difference in colour comes from the
    // row's background. The check shows that neighbours differ, not which of them has the stripe.
    const QPoint inFirst = host.list()->visualRect(model->index(0)).topLeft() + QPoint(2, 2);
    const QPoint inSecond = host.list()->visualRect(model->index(1)).topLeft() + QPoint(2, 2);
    QVERIFY(image.pixelColor(inFirst) != image.pixelColor(inSecond));
}

// With all rates at zero the maximum is zero too, and dividing by it would give no usable
// fraction. The expected result is a stub of 0.05 in red, although the average text carries a
// plus.
void FundingHistoryTest::allZeroRatesShowRedStubs()
{
    m_server->on(
        GET, kOkxHistory,
        historyReply({{1710374400000, QStringLiteral("0")}, {1710403200000, QStringLiteral("0")}}));
    Host host(rateRow(QStringLiteral("OKX"), QStringLiteral("ETH-USDT-SWAP"), QStringLiteral("0")));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);
    QCOMPARE(host.page->model()->maxAbsRate(), 0.0);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(host.page->model()->index(row).data(FundingHistoryModel::BarFractionRole),
                 QVariant(0.05));
        const PaintedBar painted = paintedBar(host.list(), row);
        // A missing bar would measure 0, which is 0.05 away and fails, so the tolerance of 0.04
        // still proves that something was painted.
        QVERIFY2(std::abs(painted.fraction - 0.05) < 0.04,
                 qPrintable(QString::number(painted.fraction)));
        QVERIFY(painted.red);
    }
    QCOMPARE(host.label(QStringLiteral("statAverage"))->text(), QStringLiteral("+0.0000%"));
}

void FundingHistoryTest::loadingHidesStatistics()
{
    // The last argument holds the reply back, so that the loading state lasts long enough to be
    // seen.
    m_server->on(GET, kOkxHistory, historyReply({{1710374400000, QStringLiteral("0.0001")}}, 600));
    Host host(
        rateRow(QStringLiteral("OKX"), QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001")));
    // Checked straight after construction, before the event loop has had a chance to deliver the
    // reply.
    QCOMPARE(host.state(), QStringLiteral("loadingState"));
    QVERIFY(!host.statisticsShown());
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);
    QVERIFY(host.statisticsShown());
    // The order of the headings is the order of the columns; the third is the one paintedBar()
    // measures.
    QCOMPARE(child<TableHeading>(host.page, QStringLiteral("historyHeading"))->labels(),
             (QStringList{QStringLiteral("时间"), QStringLiteral("费率"), QStringLiteral("分布")}));
}

// Three replies that all count as having no history: an empty list, a 404, and a data value that
// is not a list. A refusal by the service is thus not an error here; faultShowsItsText() covers
// what is.
void FundingHistoryTest::noRecords_data()
{
    QTest::addColumn<CannedReply>("reply");
    QTest::newRow("empty list") << historyReply({});
    QTest::newRow("refused") << CannedReply::json(
        404, QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown")}});
    QTest::newRow("no data list") << CannedReply::json(
        200, QJsonObject{{QStringLiteral("data"), QStringLiteral("none")}});
}

void FundingHistoryTest::noRecords()
{
    QFETCH(CannedReply, reply);
    m_server->on(GET, kOkxHistory, reply);
    Host host(
        rateRow(QStringLiteral("OKX"), QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001")));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("emptyState"), kWaitMs);
    QVERIFY(!host.statisticsShown());
    // With no records there is nothing to write, so the export is disabled.
    QVERIFY(!child<QAbstractButton>(host.page, QStringLiteral("exportButton"))->isEnabled());
    // The label is looked up inside emptyState because the error state has a label with the same
    // name.
    QCOMPARE(
        child<QLabel>(child(host.page, QStringLiteral("emptyState")), QStringLiteral("stateText"))
            ->text(),
        QStringLiteral("暂无历史数据"));
}

void FundingHistoryTest::faultShowsItsText()
{
    // A client that was never prepared raises instead of answering.
    ApiClient unprepared;
    // The unprepared client is declared before the host, so it is destroyed after the page that
    // refers to it.
    Host host(rateRow(QStringLiteral("BN"), QStringLiteral("ETHUSDT"), QStringLiteral("-0.0001")),
              unprepared);
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("errorState"), kWaitMs);
    // The message of the raised failure is used as it is, both in errorText() and in the body.
    QCOMPARE(host.page->errorText(), QStringLiteral("ApiClient used before init"));
    QCOMPARE(
        child<QLabel>(child(host.page, QStringLiteral("errorState")), QStringLiteral("stateText"))
            ->text(),
        QStringLiteral("ApiClient used before init"));
    QVERIFY(!host.statisticsShown());
    // The header and the current rate stay.
    QCOMPARE(child<HeaderBar>(host.page, QStringLiteral("headerBar"))->title(),
             QStringLiteral("ETH/USDT"));
    QCOMPARE(host.label(QStringLiteral("currentRate"))->text(), QStringLiteral("-0.0100%"));
}

// The rate's sign picks the colour of the text, and the exchange alone picks the chip's colour:
// the two Binance rows differ in rate but share the amber chip.
void FundingHistoryTest::currentRateComesFromTheRow_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("chipText");
    const FundingStyle &style = FundingStyle::get();
    const ColorRoles &roles = AppTheme::dark().colors;
    // 0.00075 is 0.075 %, padded to four decimals as +0.0750%.
    QTest::newRow("OKX above 0") << QStringLiteral("OKX") << QStringLiteral("0.00075")
                                 << QStringLiteral("+0.0750%") << style.positive << roles.accent;
    QTest::newRow("Binance at 0") << QStringLiteral("BN") << QStringLiteral("0")
                                  << QStringLiteral("+0.0000%") << style.zero << roles.amber;
    QTest::newRow("Binance below 0") << QStringLiteral("BN") << QStringLiteral("-0.0002")
                                     << QStringLiteral("-0.0200%") << style.negative << roles.amber;
}

void FundingHistoryTest::currentRateComesFromTheRow()
{
    QFETCH(QString, exchange);
    QFETCH(QString, rate);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QColor, chipText);
    // The history says otherwise: the current rate is the row's.
    const CannedReply history = historyReply({{1710374400000, QStringLiteral("0.0009")}});
    // Both routes get the same history, as the exchange changes from row to row. Its rate would
    // read +0.0900%, a text that none of the rows expects, so a page that took the current rate
    // from the history would fail.
    m_server->on(GET, kOkxHistory, history);
    m_server->on(GET, kBnHistory, history);
    Host host(rateRow(exchange, QStringLiteral("DOGE-USDT-SWAP"), rate));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);
    QLabel *current = host.label(QStringLiteral("currentRate"));
    QCOMPARE(current->text(), text);
    QVERIFY(hasColour(current->grab().toImage(), current->rect(), colour));
    QCOMPARE(child<HeaderBar>(host.page, QStringLiteral("headerBar"))->title(),
             QStringLiteral("DOGE/USDT"));
    auto *chip = child<Chip>(host.page, QStringLiteral("exchangeChip"));
    // The chip shows the exchange code as the row has it, so Binance appears as BN.
    QCOMPARE(chip->text(), exchange);
    QCOMPARE(chip->chipStyle().text, chipText);
}

void FundingHistoryTest::timeTexts_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    // Zero stands for a missing time.
    QTest::newRow("no time") << qint64(0) << QStringLiteral("--");
    QTest::newRow("two-digit month, day, hour, minute")
        << qint64(1709252100000) << QStringLiteral("03/01 08:15"); // 2024-03-01 00:15 UTC
    // Only zero is special: one minute before the epoch is a real time, 23:59 UTC on 31 December,
    // which is 07:59 on 1 January at UTC+8.
    QTest::newRow("before the epoch") << qint64(-60000) << QStringLiteral("01/01 07:59");
}

void FundingHistoryTest::timeTexts()
{
    QFETCH(qint64, time);
    QFETCH(QString, text);
    QCOMPARE(fmtFundingTime(time), text);
}

// The two services differ in path and in parameter name, instId for OKX and symbol for Binance.
// Hyphens, letters and digits need no encoding and stay as they are.
void FundingHistoryTest::requestIdIsPercentEncoded_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("instId");
    QTest::addColumn<QString>("target");
    QTest::newRow("OKX id as it is")
        << QStringLiteral("OKX") << QStringLiteral("BTC-USDT-SWAP")
        << QStringLiteral("/okxbot/v1/funding/history?instId=BTC-USDT-SWAP");
    QTest::newRow("Binance symbol as it is")
        << QStringLiteral("BN") << QStringLiteral("BTCUSDT")
        << QStringLiteral("/bnbot/v1/funding/history?symbol=BTCUSDT");
    // Left as they are, the ampersand would begin another parameter and the hash would cut off the
    // rest of the id. A blank becomes %20, not a plus.
    QTest::newRow("blank, ampersand, equals, hash")
        << QStringLiteral("OKX") << QStringLiteral("A B&c=d#e")
        << QStringLiteral("/okxbot/v1/funding/history?instId=A%20B%26c%3Dd%23e");
    // The percent sign must be encoded itself or it would read as the start of an escape. A
    // non-ASCII letter is sent as its UTF-8 bytes, so é takes two escapes, %C3%A9.
    QTest::newRow("percent, slash, plus, non-ASCII")
        << QStringLiteral("BN") << QStringLiteral("50%/x+é")
        << QStringLiteral("/bnbot/v1/funding/history?symbol=50%25%2Fx%2B%C3%A9");
}

void FundingHistoryTest::requestIdIsPercentEncoded()
{
    QFETCH(QString, exchange);
    QFETCH(QString, instId);
    QFETCH(QString, target);
    // An empty history is enough, since only the request matters; the empty state tells that the
    // reply has been handled.
    m_server->on(GET, kOkxHistory, historyReply({}));
    m_server->on(GET, kBnHistory, historyReply({}));
    Host host(rateRow(exchange, instId, QStringLiteral("0")));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("emptyState"), kWaitMs);
    const QList<RecordedRequest> requests = m_server->requests();
    // Checked before first() is used, which needs a list that is not empty. It also shows that
    // opening the screen loads exactly once.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, GET);
    // The target is compared in its encoded form, path and query together.
    QCOMPARE(requests.first().target, target);
}

void FundingHistoryTest::backClosesTheScreen()
{
    m_server->on(GET, kOkxHistory, historyReply({}));
    Host host(rateRow(QStringLiteral("OKX"), QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0")));
    // The depth counts the screens above the root, so one pushed page gives 1.
    QCOMPARE(host.navigator.depth(), 1);
    // Clicked without waiting for the history, so the page closes while its request may still be
    // under way.
    QTest::mouseClick(child(host.page, QStringLiteral("backButton")), Qt::LeftButton);
    QCOMPARE(host.navigator.depth(), 0);
    // Awaiting consumes the task, hence the move. Going back ends the screen with no value.
    const Screen::Result result = await(std::move(host.result));
    QVERIFY(!result.has_value());
    // The reply that arrives after closing is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!host.page, kWaitMs);
}

void FundingHistoryTest::exportWritesTheRecordsNewestFirst()
{
    // Declared first, so the temporary documents folder outlives the host and its save dialog.
    const TemporaryHome home;
    m_server->on(GET, kBnHistory,
                 historyReply({{1710374400000, QStringLiteral("0.0001")},
                               {1710403200000, QStringLiteral("-0.0003")},
                               {1710432000000, QStringLiteral("0.0005")}}));
    Host host(rateRow(QStringLiteral("BN"), QStringLiteral("BTCUSDT"), QStringLiteral("0.0002")));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);

    // The helper returns the dialog while it is still open, so its settings can be checked before
    // anything is saved.
    QFileDialog *dialog = openSaveDialog(host.page);
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->directory().absolutePath(), home.documents());
    // The suggested name is built from the instrument id.
    QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->text(),
             QStringLiteral("BTCUSDT-funding-history.csv"));

    const QString path = QDir(home.documents()).filePath(QStringLiteral("rates.csv"));
    // Typed without a suffix, while the file is expected as rates.csv, so the dialog has to add
    // it.
    saveAs(dialog, QStringLiteral("rates"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kWaitMs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, which lets spreadsheet programs read the
    // Chinese headings, and its lines end in CRLF. Rates are written as plain fractions, not
    // percentages, and times carry their offset: midnight UTC on 14 March is 08:00+08:00.
    QCOMPARE(file.readAll(), QByteArrayLiteral("\xEF\xBB\xBF") +
                                 QStringLiteral("时间,费率\r\n"
                                                "2024-03-15T00:00:00+08:00,0.0005\r\n"
                                                "2024-03-14T16:00:00+08:00,-0.0003\r\n"
                                                "2024-03-14T08:00:00+08:00,0.0001\r\n")
                                     .toUtf8());
}

void FundingHistoryTest::cancelledExportWritesNothing()
{
    const TemporaryHome home;
    m_server->on(GET, kOkxHistory, historyReply({{1710374400000, QStringLiteral("0.0001")}}));
    Host host(
        rateRow(QStringLiteral("OKX"), QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001")));
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), QStringLiteral("tableState"), kWaitMs);

    // A QPointer, because the test waits for the dialog to be deleted.
    QPointer<QFileDialog> dialog = openSaveDialog(host.page);
    QVERIFY(dialog);
    // Escape rejects the dialog, the same path as its cancel button.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWaitMs);
    // The documents folder belongs to this test alone, so any file in it would have come from the
    // export.
    QCOMPARE(QDir(home.documents()).entryList(QDir::Files), QStringList());
}

// The window closed under an open save dialog: the export ends without writing or announcing.
void FundingHistoryTest::anExportWhoseWindowClosesEnds()
{
    const TemporaryHome home;
    // Held by pointer so that it can be destroyed while the export is waiting.
    auto window = std::make_unique<QWidget>();
    window->show();
    // Calls exportCsv() directly, without a history page. If the content were written after all,
    // the check of the folder at the end would find it.
    QCoro::Task<> task = exportCsv(window.get(), QStringLiteral("rates.csv"),
                                   []() { return QByteArrayLiteral("never written"); });
    // The dialog is a child of the window, so destroying the window takes the dialog with it.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QFileDialog *>(QStringLiteral("csvSaveDialog")),
                             kWaitMs);
    window.reset();
    // A coroutine that waits only for the dialog's answer would never finish here, as the dialog
    // is gone without giving one.
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
    QCOMPARE(QDir(home.documents()).entryList(QDir::Files), QStringList());
}

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration; a slot ending in _data feeds the rows to its namesake.
QTEST_MAIN(FundingHistoryTest)
#include "app_funding_history_test.moc"
