// The funding rates tab and a history screen against the real sandbox server: the rows of both
// exchanges, search and the coin order, and the history of a row of each exchange.
#include "support/funding_support.h"
#include "support/sandbox_process.h"

#include "app/funding/funding_history_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/widgets/navigator.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>

// Runs the funding rates page and its history page inside a real navigator, with one sandbox
// server and one cookie folder shared by the whole run. The data function gives one row per
// exchange, and the test body runs once for each with a fresh window and page. Each run waits for
// the load, checks the rate order, switches to the coin order, searches, clicks a row and then
// checks the history that opens. If initTestCase fails, Qt Test runs none of this.
class FundingSandboxTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ratesSearchAndHistory_data();
    void ratesSearchAndHistory();

private:
    SandboxProcess m_sandbox;
    QTemporaryDir m_cookies;
};

void FundingSandboxTest::initTestCase()
{
    QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    initSharedClient(m_sandbox.baseUrl(), m_cookies);
}

void FundingSandboxTest::cleanupTestCase()
{
    QVERIFY(m_sandbox.stop());
}

void FundingSandboxTest::ratesSearchAndHistory_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("instId");
    QTest::newRow("OKX") << QStringLiteral("OKX") << QStringLiteral("BTC-USDT-SWAP");
    QTest::newRow("Binance") << QStringLiteral("BN") << QStringLiteral("BTCUSDT");
}

void FundingSandboxTest::ratesSearchAndHistory()
{
    QFETCH(QString, exchange);
    QFETCH(QString, instId);
    // Declared before the navigator, its child, so the navigator is destroyed first and detaches
    // itself; in the other order the window would delete a stack object.
    QWidget window;
    auto *page = new FundingRatesPage;
    Navigator navigator(page, &window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(&navigator);
    window.resize(420, 760);
    window.show();
    // Checks the model's signals and indexes through every load, sort and search below, and
    // reports a breach as a test failure.
    QAbstractItemModelTester tester(page->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);

    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kWaitMs);
    const QList<FundingRate> &rates = page->rates();
    const auto okxRows = std::count_if(rates.begin(), rates.end(), [](const FundingRate &r) {
        return r.exchange == QLatin1String("OKX");
    });
    QVERIFY2(okxRows > 100 && rates.size() - okxRows > 100, qPrintable(QString::number(okxRows)));
    QCOMPARE(page->model()->rateCount(), rates.size());
    for (int i = 1; i < page->model()->rateCount(); ++i)
        QVERIFY(page->model()->rateAt(i - 1).rate <= page->model()->rateAt(i).rate);

    // Coin order: the Binance row of BTC comes right before its OKX row.
    auto *sort = child<QComboBox>(page, QStringLiteral("sortSelector"));
    QTest::keyClick(sort, Qt::Key_Down);
    QTest::keyClick(sort, Qt::Key_Down);
    // The leading space and lower case are deliberate: the search must still find BTCUSDT.
    QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("searchField")), QStringLiteral(" btc"));
    QStringList shown;
    for (const FundingRate &row : page->model()->rows())
        shown << row.exchange + QLatin1Char(':') + row.instId;
    // Further matches may follow, so only the first two count; with fewer rows mid() returns a
    // shorter list and the comparison fails cleanly.
    QCOMPARE(shown.mid(0, 2),
             (QStringList{QStringLiteral("BN:BTCUSDT"), QStringLiteral("OKX:BTC-USDT-SWAP")}));

    auto *list = child<QListView>(page, QStringLiteral("fundingList"));
    // Relies on the order just checked: BN is row 0, OKX row 1.
    const int row = exchange == QLatin1String("BN") ? 0 : 1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(row)).center());
    // Nothing waits here, so the click itself must have put the history page on top.
    auto *history = qobject_cast<FundingHistoryPage *>(navigator.top());
    QVERIFY(history);
    QCOMPARE(history->row().instId, instId);
    QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), kWaitMs);
    QCOMPARE(history->errorText(), QString());
    QCOMPARE(child<QStackedWidget>(history, QStringLiteral("historyBody"))
                 ->currentWidget()
                 ->objectName(),
             QStringLiteral("tableState"));
    const QList<FundingHistoryRecord> &records = history->model()->records();
    // Also keeps the order check below from passing on an empty list.
    QVERIFY(records.size() >= 10);
    // Strictly newest first, so two records with the same time fail too.
    for (qsizetype i = 1; i < records.size(); ++i)
        QVERIFY(records[i - 1].fundingTime > records[i].fundingTime);
    QCOMPARE(child<QLabel>(history, QStringLiteral("statCount"))->text(),
             QString::number(records.size()));
    QVERIFY(child(history, QStringLiteral("statistics"))->isVisible());

    navigator.back();
    QCOMPARE(navigator.depth(), 0);
}

QTEST_MAIN(FundingSandboxTest)
#include "app_funding_sandbox_test.moc"
