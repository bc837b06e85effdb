// Takes the screenshots of the window against a scripted loopback server: start-up, login, the
// API keys tab and a notice. scripts/screenshots.sh runs it; the pictures go to the folder given.
#include "app_helpers.h"
#include "app/home/home_page.h"
#include "app/account/login_page.h"
#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/confirm_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <atomic>
#include <cstdio>

namespace {

// Set once in main() before the first picture; both save functions put "/", the scene name and
// ".png" behind it.
QString g_outDir;
// Counts pictures that could not be written and waits that ran out. Neither stops the run, so the
// remaining scenes are still taken, but the exit code becomes 1.
int g_failures = 0;

// Waits with the event loop running, so that layouts, repaints and animations catch up with the
// last change before a grab.
void settle(int ms = 400)
{
    QTest::qWait(ms);
}

// Renders the widget itself rather than the screen, so pop-up windows are left out. The path goes
// to standard output on success and to standard error on failure.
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
    // The pop-up is a window of its own and needs time to appear on the screen.
    QTest::qWait(300);
    // Window 0 stands for the whole screen, so the rectangle is given in global coordinates. A
    // pop-up that reaches beyond the window's edges is cut off there.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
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

// Polls every 20 ms for at most kWaitMs while events are handled. The condition is evaluated again
// after the loop, so one that comes true at the last moment still counts, and it must therefore
// have no side effects. Running out of time adds a failure but the caller goes on.
template <typename Predicate> bool waitUntil(Predicate done)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    if (!done())
        ++g_failures;
    return done();
}

// Null while there is no gate or it shows something else, which makes it usable as a wait
// condition. The gate swaps its content, so ask again rather than keep the pointer across a change
// of page.
HomePage *homeOf(const TorvaneApp &app)
{
    auto *gate = app.findChild<AuthGate *>();
    return gate ? qobject_cast<HomePage *>(gate->content()) : nullptr;
}

LoginPage *loginOf(const TorvaneApp &app)
{
    auto *gate = app.findChild<AuthGate *>();
    return gate ? qobject_cast<LoginPage *>(gate->content()) : nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    // The first scene needs a documents folder where the cookie folder cannot be made.
    QTemporaryDir home;
    // Set before the application object exists, so that paths looked up later lie in the temporary
    // folder and the user's own files stay out of the pictures.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    // A plain file takes the name of the cookie folder, so creating a directory there fails.
    QFile blocker(home.path() + QStringLiteral("/Documents/.cookies"));
    // Without the blocker the first scene cannot be shown, so the run ends with 2, distinct from
    // the 1 for failed pictures.
    if (!blocker.open(QIODevice::WriteOnly))
        return 2;
    blocker.close();

    QApplication qapp(argc, argv);
    AppTheme::dark().apply(qapp);
    // Without an argument the pictures go to "screenshots" below the current directory.
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_outDir);
    const QSize phone(420, 820);

    {
        // Runs before the shared client is set up below, so the app meets the blocked folder. Each
        // scene has a block of its own, which destroys its window before the next one starts.
        TorvaneApp app;
        app.resize(phone);
        app.show();
        waitUntil([&app]() { return app.findChild<QWidget *>(QStringLiteral("startupFailure")); });
        settle();
        save(app, QStringLiteral("01-startup-failure"));
    }

    TestServer server;
    QTemporaryDir cookies;
    initSharedClient(server.baseUrl(), cookies);
    // The reply handler holds its own share of both flags, so they live as long as it does.
    // Setting them between scenes changes later replies without registering the handler again.
    auto signedIn = std::make_shared<std::atomic<bool>>(false);
    auto slowMe = std::make_shared<std::atomic<bool>>(true);
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
              [signedIn, slowMe](const RecordedRequest &) {
                  CannedReply reply =
                      *signedIn
                          ? CannedReply::json(200, QJsonObject{{"uid", 42}, {"username", "demo"}})
                          : CannedReply::json(401, QJsonObject{{"error", "not signed in"}});
                  // Three seconds hold the app in start-up long enough for the spinner picture,
                  // which is taken after about 600 ms.
                  reply.delayMs = *slowMe ? 3000 : 0;
                  return reply;
              });
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"),
              captchaReply(QStringLiteral("t1"), QStringLiteral("7 K 3 p")));
    // The login is refused whatever is typed, so the error scene does not depend on the captcha
    // text.
    server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
              CannedReply::json(400, QJsonObject{{"error", "bad credentials"}}));

    {
        TorvaneApp app;
        app.resize(phone);
        app.show();
        settle(600);
        save(app, QStringLiteral("02-startup-spinner"));
        waitUntil([&app]() { return loginOf(app) != nullptr; });
        *slowMe = false;
        // The page is looked up on each poll, and its captcha row stays hidden until the captcha
        // can be shown.
        waitUntil([&app]() {
            return loginOf(app) &&
                   loginOf(app)->findChild<QWidget *>(QStringLiteral("captchaRow"))->isVisible();
        });
        settle();
        save(app, QStringLiteral("03-login"));

        // The pointer can be kept here because the refused login leaves this page in the gate.
        LoginPage *login = loginOf(app);
        QTest::keyClicks(child(login, QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(child(login, QStringLiteral("passwordField")), QStringLiteral("wrong"));
        QTest::keyClicks(child(login, QStringLiteral("captchaField")), QStringLiteral("7K3p"));
        QTest::mouseClick(child(login, QStringLiteral("signInButton")), Qt::LeftButton);
        waitUntil([login]() { return !login->errorText().isEmpty(); });
        settle();
        save(app, QStringLiteral("04-login-error"));

        app.resize(360, 640);
        settle();
        save(app, QStringLiteral("05-login-error-narrow"));
    }

    *signedIn = true;
    // Registered before the window is made, so that the first load of the keys already finds none.
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
              CannedReply::json(200, QJsonArray{}));
    {
        TorvaneApp app;
        app.resize(phone);
        app.show();
        waitUntil([&app]() { return homeOf(app) != nullptr; });
        settle();
        save(app, QStringLiteral("06-strategy-hub"));
        auto *selector = child<QToolButton>(&app, QStringLiteral("strategySelector"));
        QTest::mouseClick(selector, Qt::LeftButton);
        saveWithPopups(app, QStringLiteral("06b-strategy-selector-menu"));
        // The menu has to be closed before the tab changes, or it would stay open over the next
        // scene.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        homeOf(app)->setCurrentIndex(2);
        settle();
        save(app, QStringLiteral("07-api-keys-empty"));
    }

    // Replaces the empty list for the next window. One name is long on purpose, to show how a row
    // copes with it at phone width.
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
              CannedReply::json(
                  200, QJsonArray{keyJson("1", "okx", "OKX main account", "8f2c1d9e77aa"),
                                  keyJson("2", "okx", "OKX hedging account with a long name",
                                          "a1b2c3d4e5f6"),
                                  keyJson("3", "binance", "Binance main", "Zx81mQpLr02n")}));
    {
        TorvaneApp app;
        app.resize(phone);
        app.show();
        waitUntil([&app]() { return homeOf(app) != nullptr; });
        homeOf(app)->setCurrentIndex(2);
        KeyProvider &keys = app.scope().keys();
        // The tab may be on screen before its keys have loaded; the OKX key in the provider tells
        // that the reply has arrived.
        waitUntil([&keys]() { return keys.okxKey().has_value(); });
        settle();
        save(app, QStringLiteral("08-api-keys"));

        QWidget *api = homeOf(app)->tabScreen(2);
        QTest::mouseClick(child(api, QStringLiteral("toggleFormButton")), Qt::LeftButton);
        QTest::keyClicks(child(api, QStringLiteral("nameField")), QStringLiteral("Sub account"));
        QTest::keyClicks(child(api, QStringLiteral("apiKeyField")), QStringLiteral("0c8d2e11"));
        QTest::keyClicks(child(api, QStringLiteral("secretKeyField")), QStringLiteral("s3cret"));
        QTest::keyClicks(child(api, QStringLiteral("passphraseField")), QStringLiteral("phrase"));
        settle();
        save(app, QStringLiteral("09-api-form-okx"));

        auto *exchange = child<QComboBox>(api, QStringLiteral("exchangeField"));
        exchange->setCurrentIndex(1);
        // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
        // user. It is sent by hand so that the form reacts as it would to a real selection.
        Q_EMIT exchange->activated(1);
        settle();
        save(app, QStringLiteral("10-api-form-binance"));
        exchange->showPopup();
        saveWithPopups(app, QStringLiteral("10b-api-exchange-popup"));
        exchange->hidePopup();

        // The same button closes the form again, which clears the view for the notices.
        QTest::mouseClick(child(api, QStringLiteral("toggleFormButton")), Qt::LeftButton);
        showSuccessNotice(api, QStringLiteral("API key saved"));
        settle();
        save(app, QStringLiteral("11-notice-success"));
        showErrorNotice(api, QStringLiteral("Failed to delete API key (7)"));
        settle();
        save(app, QStringLiteral("12-notice-error"));

        // The delete button is looked up inside the row of key "1", since the other rows have a
        // button of the same name.
        QTest::mouseClick(
            child(child(api, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        settle();
        save(app, QStringLiteral("13-delete-confirmation"));
        // Escape dismisses the question, so the key is still listed in the narrow and wide
        // pictures.
        QTest::keyClick(child(&app, QStringLiteral("confirmDialog")), Qt::Key_Escape);

        app.resize(360, 640);
        settle();
        save(app, QStringLiteral("14-api-keys-narrow"));
        app.resize(1280, 800);
        settle();
        save(app, QStringLiteral("15-api-keys-wide"));
    }
    return g_failures == 0 ? 0 : 1;
}
