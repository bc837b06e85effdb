// The funding rates tab and the funding history screen in the whole window: the loopback server
// passes the funding requests on to a sandbox server, or answers them slowly or with no rows for
// the states between.
#include "screenshots/shots.h"
#include "support/funding_support.h"
#include "support/sandbox_process.h"

#include "app/funding/funding_history_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/widgets/navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <httplib.h>

#include <atomic>
#include <memory>

namespace {

// The handlers hold a shared switch of this type and read it at each request, so changing its
// value changes how later requests are answered without registering the handlers again. Slow still
// gives the sandbox's data, only later.
enum class Mode { Pass, Slow, Empty };

// Passes a request on to the sandbox, or holds it back or answers it with no rows.
TestServer::Handler relay(const QUrl &sandbox, std::shared_ptr<std::atomic<Mode>> mode)
{
    // The switch is captured as a shared pointer by value, so it stays valid for as long as the
    // server keeps the handler, even after shootFunding has returned.
    return [sandbox, mode](const RecordedRequest &request) {
        if (*mode == Mode::Empty)
            return historyReply({});
        httplib::Client client(sandbox.host().toStdString(), sandbox.port());
        const auto result = client.Get(request.target.toStdString());
        // No result means that no HTTP answer came at all. An error status from the sandbox is a
        // result, and is passed on below with its own status and body.
        if (!result)
            return CannedReply::json(
                502, QJsonObject{{QStringLiteral("error"), QStringLiteral("sandbox unreachable")}});
        CannedReply reply =
            CannedReply::raw(result->status, QByteArray::fromStdString(result->body),
                             QStringLiteral("application/json"));
        // The mode is read again here, after the sandbox has answered, so the delay follows the
        // value the switch has at this moment.
        reply.delayMs = *mode == Mode::Slow ? 4000 : 0;
        return reply;
    };
}

} // namespace

void shootFunding(Shots &shots)
{
    SandboxProcess sandbox;
    // Without the sandbox every relayed request would end in a 502, so the set stops here with one
    // failure counted and no pictures.
    if (!sandbox.start()) {
        shots.fail(QStringLiteral("sandbox: %1").arg(sandbox.errorString()));
        return;
    }
    TestServer &server = shots.server();
    shots.useSharedClient();
    server.on(
        QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
        CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 42},
                                           {QStringLiteral("username"), QStringLiteral("demo")}}));
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
              CannedReply::json(200, QJsonArray{}));
    // Two switches, so that the history can be emptied later while the rates go on passing. The
    // rates start slow for the loading picture.
    auto ratesMode = std::make_shared<std::atomic<Mode>>(Mode::Slow);
    auto historyMode = std::make_shared<std::atomic<Mode>>(Mode::Pass);
    for (const QString &path : {kOkxRates, kBnRates})
        server.on(QStringLiteral("GET"), path, relay(sandbox.baseUrl(), ratesMode));
    for (const QString &path : {kOkxHistory, kBnHistory})
        server.on(QStringLiteral("GET"), path, relay(sandbox.baseUrl(), historyMode));

    TorvaneApp app;
    app.resize(420, 820);
    app.show();
    shots.waitUntil([&app]() { return gateContent<HomePage>(app) != nullptr; });
    HomePage *homePage = gateContent<HomePage>(app);
    homePage->setCurrentIndex(1);
    auto *page = qobject_cast<FundingRatesPage *>(homePage->tabScreen(1));
    // Taken 600 ms after the tab is chosen, well inside the 4000 ms for which a rates answer is
    // held back.
    shots.save(app, QStringLiteral("loading"), 600);

    shots.waitUntil([page]() { return !page->isLoading(); });
    *ratesMode = Mode::Pass;
    shots.save(app, QStringLiteral("rate-asc"));

    auto *sort = child<QComboBox>(page, QStringLiteral("sortSelector"));
    // Each Down key moves the selector on by one entry, so after the two of them it stands at
    // index 2.
    QTest::keyClick(sort, Qt::Key_Down);
    shots.save(app, QStringLiteral("rate-desc"));
    QTest::keyClick(sort, Qt::Key_Down);
    shots.save(app, QStringLiteral("name-asc"));

    auto *list = child<QListView>(page, QStringLiteral("fundingList"));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    shots.save(app, QStringLiteral("name-asc-end"));
    list->verticalScrollBar()->setValue(0);

    auto *search = child<QLineEdit>(page, QStringLiteral("searchField"));
    QTest::keyClicks(search, QStringLiteral("btc"));
    shots.save(app, QStringLiteral("query-btc"));
    // Typed keys are added to the text already there: without clearing, the next query would be
    // "btczzzz".
    search->clear();
    QTest::keyClicks(search, QStringLiteral("zzzz"));
    shots.save(app, QStringLiteral("no-match"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("eth"));
    // Back from index 2 to the first order, so the rows clicked below are the first two "eth"
    // matches in that order.
    sort->setCurrentIndex(0);

    // The history of the first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(0)).center());
    // The cast gives null when another screen is on top, and the steps below need the page, so the
    // set ends in that case.
    auto *history = qobject_cast<FundingHistoryPage *>(app.navigator()->top());
    if (!history) {
        shots.fail(QStringLiteral("the history screen did not open"));
        return;
    }
    shots.waitUntil([history]() { return !history->isLoading(); });
    shots.save(app, QStringLiteral("history"));
    app.navigator()->back();

    *historyMode = Mode::Empty;
    // The history switch is at Empty by now: requests for this second row are answered with no
    // rows and never reach the sandbox.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(1)).center());
    history = qobject_cast<FundingHistoryPage *>(app.navigator()->top());
    // A null page keeps the condition false until the wait times out, which counts a failure; the
    // picture is then taken all the same and the set goes on.
    shots.waitUntil([history]() { return history && !history->isLoading(); });
    shots.save(app, QStringLiteral("history-empty"));
    app.navigator()->back();

    // A client that was never prepared raises: the screen's fault state.
    ApiClient unprepared;
    auto *failing = new FundingHistoryPage(page->model()->rateAt(0), nullptr, unprepared);
    auto shown = app.navigator()->push(failing);
    shots.waitUntil([failing]() { return !failing->isLoading(); });
    shots.save(app, QStringLiteral("history-error"));
    app.navigator()->back();
    // Runs the event loop until the closed screens are deleted, so that the failing page is gone
    // before the local client it was given is destroyed at the end of this function.
    shots.waitForRoot(*app.navigator());

    sandbox.stop();
}
