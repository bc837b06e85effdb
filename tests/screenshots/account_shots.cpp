// The account screens in the whole window: the start-up failure and spinner, login and its error,
// the strategy hub, the API keys tab with its form for both exchanges, notices and the delete
// confirmation, at phone, narrow and wide sizes.
#include "screenshots/shots.h"
#include "support/account_support.h"

#include "core/providers/key_provider.h"
#include "app/account/login_page.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"

#include <QComboBox>
#include <QToolButton>

#include <atomic>
#include <memory>

// The blocks run in a fixed order because each builds on the server replies and flags set before
// it. Every block creates its own TorvaneApp, so a window starts up afresh under those replies.
void shootAccount(Shots &shots)
{
    const QSize phone(420, 820);
    {
        // The client is not prepared yet, and the cookie folder cannot be made.
        TorvaneApp app;
        app.resize(phone);
        app.show();
        // child() gives null until the widget exists, so the pointer itself serves as the
        // condition.
        shots.waitUntil([&app]() { return child(&app, QStringLiteral("startupFailure")); });
        shots.save(app, QStringLiteral("startup-failure"));
    }

    TestServer &server = shots.server();
    // Has to come after the failure shot: once the shared client is in place, that start-up
    // failure would no longer occur.
    shots.useSharedClient();
    // Both flags are shared with the reply handler, which holds its own copies of the pointers and
    // so can still run after this function has returned. They are atomic so that a change made
    // here is seen properly even if the handler runs on another thread.
    auto signedIn = std::make_shared<std::atomic<bool>>(false);
    auto slowMe = std::make_shared<std::atomic<bool>>(true);
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
              [signedIn, slowMe](const RecordedRequest &) {
                  CannedReply reply =
                      *signedIn
                          ? CannedReply::json(200, QJsonObject{{"uid", 42}, {"username", "demo"}})
                          : CannedReply::json(401, QJsonObject{{"error", "not signed in"}});
                  // Holding the first answer back for three seconds keeps the start-up spinner on
                  // screen long enough to be saved.
                  reply.delayMs = *slowMe ? 3000 : 0;
                  return reply;
              });
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"),
              captchaReply(QStringLiteral("t1"), QStringLiteral("7 K 3 p")));
    // Every login is refused, whatever is typed, so the error shot does not depend on the
    // credentials below.
    server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
              CannedReply::json(400, QJsonObject{{"error", "bad credentials"}}));

    {
        TorvaneApp app;
        app.resize(phone);
        app.show();
        shots.save(app, QStringLiteral("startup-spinner"), 600);
        // The delay is lifted only after the login page has replaced the spinner; later windows
        // then get their answer without the wait.
        shots.waitUntil([&app]() { return gateContent<LoginPage>(app) != nullptr; });
        *slowMe = false;
        // The page appears before its captcha has been fetched, so the shot waits for the row to
        // become visible.
        shots.waitUntil([&app]() {
            LoginPage *login = gateContent<LoginPage>(app);
            return login && child(login, QStringLiteral("captchaRow"))->isVisible();
        });
        shots.save(app, QStringLiteral("login"));

        LoginPage *login = gateContent<LoginPage>(app);
        QTest::keyClicks(child(login, QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(child(login, QStringLiteral("passwordField")), QStringLiteral("wrong"));
        QTest::keyClicks(child(login, QStringLiteral("captchaField")), QStringLiteral("7K3p"));
        QTest::mouseClick(child(login, QStringLiteral("signInButton")), Qt::LeftButton);
        // The error text stays empty until the 400 reply has been handled.
        shots.waitUntil([login]() { return !login->errorText().isEmpty(); });
        shots.save(app, QStringLiteral("login-error"));

        // Resizes the same window, so the error remains and its wrapping at 360 pixels can be
        // seen.
        app.resize(360, 640);
        shots.save(app, QStringLiteral("login-error-narrow"));
    }

    *signedIn = true;
    // With signedIn set, the next window finds user 42 and goes to the home page without a login;
    // an empty key list gives the empty state of the API keys tab.
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
              CannedReply::json(200, QJsonArray{}));
    {
        TorvaneApp app;
        app.resize(phone);
        app.show();
        shots.waitUntil([&app]() { return gateContent<HomePage>(app) != nullptr; });
        shots.save(app, QStringLiteral("strategy-hub"));
        QTest::mouseClick(child<QToolButton>(&app, QStringLiteral("strategySelector")),
                          Qt::LeftButton);
        // The menu is a popup with a window of its own, so a shot of the main window alone would
        // miss it.
        shots.saveWithPopups(app, QStringLiteral("strategy-selector-menu"));
        // Escape goes to the popup, not to the main window, and must close it before the tab
        // changes, or it would cover the next shot.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        gateContent<HomePage>(app)->setCurrentIndex(2);
        shots.save(app, QStringLiteral("api-keys-empty"));
    }

    // Registered before the next window opens, since that window loads its keys from this reply:
    // two for OKX, one with a long name, and one for Binance.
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
        shots.waitUntil([&app]() { return gateContent<HomePage>(app) != nullptr; });
        HomePage *home = gateContent<HomePage>(app);
        home->setCurrentIndex(2);
        KeyProvider &keys = app.scope().keys();
        // The OKX key gets a value only when the list has arrived, so this marks the end of
        // loading.
        shots.waitUntil([&keys]() { return keys.okxKey().has_value(); });
        shots.save(app, QStringLiteral("api-keys"));

        // Searching from this tab's screen keeps the lookups below from matching widgets of the
        // same name in other tabs.
        QWidget *api = home->tabScreen(2);
        QTest::mouseClick(child(api, QStringLiteral("toggleFormButton")), Qt::LeftButton);
        QTest::keyClicks(child(api, QStringLiteral("nameField")), QStringLiteral("Sub account"));
        QTest::keyClicks(child(api, QStringLiteral("apiKeyField")), QStringLiteral("0c8d2e11"));
        QTest::keyClicks(child(api, QStringLiteral("secretKeyField")), QStringLiteral("s3cret"));
        QTest::keyClicks(child(api, QStringLiteral("passphraseField")), QStringLiteral("phrase"));
        shots.save(app, QStringLiteral("api-form-okx"));

        auto *exchange = child<QComboBox>(api, QStringLiteral("exchangeField"));
        exchange->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to make the form follow the new exchange.
        Q_EMIT exchange->activated(1);
        shots.save(app, QStringLiteral("api-form-binance"));
        exchange->showPopup();
        shots.saveWithPopups(app, QStringLiteral("api-exchange-popup"));
        exchange->hidePopup();

        // The button that opened the form closes it again, so the notices appear over the plain
        // list.
        QTest::mouseClick(child(api, QStringLiteral("toggleFormButton")), Qt::LeftButton);
        showSuccessNotice(api, QStringLiteral("API key saved"));
        shots.save(app, QStringLiteral("notice-success"));
        showErrorNotice(api, QStringLiteral("Failed to delete API key (7)"));
        shots.save(app, QStringLiteral("notice-error"));

        // The row is looked up first because the delete button's name alone does not tell which
        // key it belongs to.
        QTest::mouseClick(
            child(child(api, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        shots.save(app, QStringLiteral("delete-confirmation"));
        // Escape dismisses the dialog without confirming, so the two shots below still show the
        // keys.
        QTest::keyClick(child(&app, QStringLiteral("confirmDialog")), Qt::Key_Escape);

        app.resize(360, 640);
        shots.save(app, QStringLiteral("api-keys-narrow"));
        app.resize(1280, 800);
        shots.save(app, QStringLiteral("api-keys-wide"));
    }
}
