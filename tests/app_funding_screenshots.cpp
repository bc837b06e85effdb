// Takes the screenshots of the funding rates tab and the funding history screen in the window:
// a scripted loopback server signs the user in and passes the funding requests on to the sandbox
// server, or answers them slowly or emptily for the states between. scripts/funding_screenshots.sh
// runs it; the pictures go to the folder given.
#include "app_funding_support.h"
#include "app/funding/funding_history_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/home/home_page.h"
#include "support/sandbox_process.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"
#include "app/widgets/navigator.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>

#include <httplib.h>

#include <atomic>
#include <cstdio>

namespace {

// Walks one app window through a fixed series of states and saves a picture of each, with the
// loopback server between the app and the sandbox. The relay handlers look up a shared mode at
// each request, so main changes what the server answers while the app runs. The steps build on
// each other: sort order, search text and scroll position carry over to the next picture. Failed
// saves and timed-out waits are added up in g_failures and the run goes on, so one bad picture
// does not cost the rest.
QString g_outDir;
int g_failures = 0;

void settle(int ms = 400)
{
    // qWait() keeps the event loop running, so replies, layout and painting go on during the
    // pause.
    QTest::qWait(ms);
}

void save(QWidget &window, const QString &name)
{
    const QString path = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// The window with the pop-ups open over it (drop-down lists, menus), which are windows of their
// own that a grab of the window leaves out.
void saveWithPopups(QWidget &window, const QString &name)
{
    QTest::qWait(300);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // Window id 0 captures the screen itself, cut to the window's rectangle, so the part of a
    // pop-up that reaches past the window's edge is left out.
    const QPixmap shot =
        window.screen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height());
    const QString path = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!shot.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

template <typename Predicate> bool waitUntil(Predicate done)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    // Asked again after the loop, so a condition that comes true just at the deadline still
    // counts. The predicate runs several times and must have no side effects.
    if (!done())
        ++g_failures;
    return done();
}

HomePage *homeOf(const TorvaneApp &app)
{
    auto *gate = app.findChild<AuthGate *>();
    // Null both before the gate exists and while it shows some other screen, which lets main poll
    // this until the home page appears.
    return gate ? qobject_cast<HomePage *>(gate->content()) : nullptr;
}

enum class Mode { Pass, Slow, Empty };

// Passes a request on to the sandbox, or holds it back or answers it with no rows.
TestServer::Handler relay(const QUrl &sandbox, std::shared_ptr<std::atomic<Mode>> mode)
{
    // The address is copied but the mode is shared, so a change made after registration reaches
    // the handler. It is atomic so that reading it on another thread is well defined.
    return [sandbox, mode](const RecordedRequest &request) {
        // Answered without asking the sandbox. The reply has the shape of a history, which fits
        // because main sets Empty only for the history paths.
        if (*mode == Mode::Empty)
            return historyReply({});
        httplib::Client client(sandbox.host().toStdString(), sandbox.port());
        const auto result = client.Get(request.target.toStdString());
        // False only when no HTTP response came back; an error status from the sandbox is passed
        // on as it is.
        if (!result)
            return CannedReply::json(
                502, QJsonObject{{QStringLiteral("error"), QStringLiteral("sandbox unreachable")}});
        CannedReply reply =
            CannedReply::raw(result->status, QByteArray::fromStdString(result->body),
                             QStringLiteral("application/json"));
        // The mode is read again after the fetch, so a switch made meanwhile decides the delay.
        reply.delayMs = *mode == Mode::Slow ? 4000 : 0;
        return reply;
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Set before QApplication is created, so that paths derived from the home folder point into
    // the temporary one and not at the user's own files.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Documents"));

    QApplication qapp(argc, argv);
    AppTheme::dark().apply(qapp);
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_outDir);

    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 2;
    }
    TestServer server;
    QTemporaryDir cookies;
    initSharedClient(server.baseUrl(), cookies);
    // The routes are registered before the app is created, so its first session request already
    // finds a signed-in user.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
        CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 42},
                                           {QStringLiteral("username"), QStringLiteral("demo")}}));
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
              CannedReply::json(200, QJsonArray{}));
    // Separate modes let the rates be slow while histories pass straight through.
    auto ratesMode = std::make_shared<std::atomic<Mode>>(Mode::Slow);
    auto historyMode = std::make_shared<std::atomic<Mode>>(Mode::Pass);
    for (const QString &path : {kOkxRates, kBnRates})
        server.on(QStringLiteral("GET"), path, relay(sandbox.baseUrl(), ratesMode));
    for (const QString &path : {kOkxHistory, kBnHistory})
        server.on(QStringLiteral("GET"), path, relay(sandbox.baseUrl(), historyMode));

    TorvaneApp app;
    app.resize(420, 820);
    app.show();
    waitUntil([&app]() { return homeOf(app) != nullptr; });
    HomePage *homePage = homeOf(app);
    homePage->setCurrentIndex(1);
    auto *page = qobject_cast<FundingRatesPage *>(homePage->tabScreen(1));
    // The rate replies are held for 4000 ms, so the page is still loading after this 600 ms pause.
    settle(600);
    save(app, QStringLiteral("funding-01-loading"));

    waitUntil([page]() { return !page->isLoading(); });
    *ratesMode = Mode::Pass;
    settle();
    save(app, QStringLiteral("funding-02-rate-asc"));

    auto *sort = child<QComboBox>(page, QStringLiteral("sortSelector"));
    sort->showPopup();
    saveWithPopups(app, QStringLiteral("funding-02b-sort-popup"));
    sort->hidePopup();
    // Each press on the closed box moves the choice by one: index 1 is the highest rate first,
    // index 2 the coin names.
    QTest::keyClick(sort, Qt::Key_Down);
    settle();
    save(app, QStringLiteral("funding-03-rate-desc"));
    QTest::keyClick(sort, Qt::Key_Down);
    settle();
    save(app, QStringLiteral("funding-04-name-asc"));

    auto *list = child<QListView>(page, QStringLiteral("fundingList"));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    save(app, QStringLiteral("funding-05-name-asc-end"));
    list->verticalScrollBar()->setValue(0);

    auto *search = child<QLineEdit>(page, QStringLiteral("searchField"));
    QTest::keyClicks(search, QStringLiteral("btc"));
    settle();
    save(app, QStringLiteral("funding-06-query-btc"));
    // Typing adds to the text already there; without clearing, the query would become "btczzzz".
    search->clear();
    QTest::keyClicks(search, QStringLiteral("zzzz"));
    settle();
    save(app, QStringLiteral("funding-07-no-match"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("eth"));
    // Lowest rate first again, with the "eth" filter still on, so the next click opens the match
    // with the lowest rate.
    sort->setCurrentIndex(0);

    // The history of the first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(0)).center());
    auto *history = qobject_cast<FundingHistoryPage *>(app.navigator()->top());
    if (!history) {
        std::fprintf(stderr, "the history screen did not open\n");
        return 1;
    }
    waitUntil([history]() { return !history->isLoading(); });
    settle();
    save(app, QStringLiteral("funding-08-history"));
    app.navigator()->back();

    *historyMode = Mode::Empty;
    // The mode changes before the click because opening the screen starts its request. This takes
    // the second match, row 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(1)).center());
    history = qobject_cast<FundingHistoryPage *>(app.navigator()->top());
    // The null check makes a screen that did not open run into the timeout and count as a failure
    // instead of crashing.
    waitUntil([history]() { return history && !history->isLoading(); });
    settle();
    save(app, QStringLiteral("funding-09-history-empty"));
    app.navigator()->back();

    // A client that was never prepared raises: the screen's fault state.
    ApiClient unprepared;
    // The client is declared after the app and so is destroyed before it; the screen using it is
    // therefore taken off the navigator below, while the client still exists.
    auto *failing = new FundingHistoryPage(page->model()->rateAt(0), nullptr, unprepared);
    auto shown = app.navigator()->push(failing);
    waitUntil([failing]() { return !failing->isLoading(); });
    settle();
    save(app, QStringLiteral("funding-10-history-error"));
    app.navigator()->back();
    settle(100);

    sandbox.stop();
    return g_failures == 0 ? 0 : 1;
}
