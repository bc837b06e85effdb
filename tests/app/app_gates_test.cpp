// The session gate and the main screen against a scripted account service: a kept session, the
// automatic key choice, sign-out to a fresh login screen, sign-in to the first tab, tab switching.
#include "support/account_support.h"
#include "support/plain_text_checks.h"

#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"
#include "app/account/api_page.h"
#include "app/account/login_page.h"
#include "app/account/me_page.h"
#include "app/home/home_page.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"
#include "app/utils/app_scope.h"
#include "app/widgets/bottom_tab_bar.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <atomic>

class GatesTest final : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QTemporaryDir m_cookies;
    std::shared_ptr<std::atomic<bool>> m_signedIn = std::make_shared<std::atomic<bool>>(false);
    // Whether the one signed in is "other" rather than "demo"; each has keys of their own.
    std::shared_ptr<std::atomic<bool>> m_other = std::make_shared<std::atomic<bool>>(false);

    static QJsonObject demoUser()
    {
        return QJsonObject{{QStringLiteral("uid"), 42}, {QStringLiteral("username"), "demo"}};
    }
    static QJsonObject otherUser()
    {
        return QJsonObject{{QStringLiteral("uid"), 43}, {QStringLiteral("username"), "other"}};
    }

    HomePage *homeOf(const TorvaneApp &app) const
    {
        auto *gate = app.findChild<AuthGate *>();
        return gate ? qobject_cast<HomePage *>(gate->content()) : nullptr;
    }

    LoginPage *loginOf(const TorvaneApp &app) const
    {
        auto *gate = app.findChild<AuthGate *>();
        return gate ? qobject_cast<LoginPage *>(gate->content()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(m_server.baseUrl(), m_cookies);
        auto signedIn = m_signedIn;
        auto other = m_other;
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
                    [signedIn, other](const RecordedRequest &) {
                        if (!*signedIn)
                            return CannedReply::json(401, QJsonObject{{"error", "not signed in"}});
                        return CannedReply::json(200, *other ? otherUser() : demoUser());
                    });
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
                    [signedIn, other](const RecordedRequest &req) {
                        *signedIn = true;
                        *other = bodyOf(req).value(QStringLiteral("username")) == "other";
                        return CannedReply::json(200, *other ? otherUser() : demoUser());
                    });
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/logout"),
                    [signedIn](const RecordedRequest &) {
                        *signedIn = false;
                        return CannedReply::json(200, QJsonObject{});
                    });
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"),
                    captchaReply(QStringLiteral("t1"), QStringLiteral("AB12")));
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/torvane/keys"),
                    [other](const RecordedRequest &) {
                        if (*other)
                            return CannedReply::json(
                                200, QJsonArray{keyJson("11", "okx", "OKX other"),
                                                keyJson("12", "binance", "BN other")});
                        return CannedReply::json(200, QJsonArray{keyJson("1", "okx", "OKX main"),
                                                                 keyJson("2", "binance", "BN main"),
                                                                 keyJson("3", "okx", "OKX spare")});
                    });
    }

    void init()
    {
        m_server.clearRequests();
        *m_signedIn = false;
        *m_other = false;
    }

    void aKeptSessionOpensTheMainTabsWithKeysChosen()
    {
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        QCOMPARE(homeOf(app)->currentIndex(), 0);
        KeyProvider &keys = app.scope().keys();
        QTRY_VERIFY_WITH_TIMEOUT(keys.okxKey() && keys.bnKey(), kWaitMs);
        QCOMPARE(keys.okxKey()->id, QStringLiteral("1"));
        QCOMPARE(keys.bnKey()->id, QStringLiteral("2"));
        // The login screen never appeared: it would have asked for a captcha.
        QVERIFY(m_server.requestsTo(QStringLiteral("/cfapi/captcha")).isEmpty());

        // The API keys tab follows the automatic choice without a tap.
        auto *api = qobject_cast<ApiPage *>(homeOf(app)->tabScreen(2));
        QTRY_VERIFY_WITH_TIMEOUT(child(api, QStringLiteral("keyRow_1")), kWaitMs);
        QVERIFY(child(api, QStringLiteral("keyRow_1"))->property("selected").toBool());
        QVERIFY(child(api, QStringLiteral("keyRow_2"))->property("selected").toBool());
        QVERIFY(!child(api, QStringLiteral("keyRow_3"))->property("selected").toBool());

        // No label of any tab reads what it shows as markup.
        QCOMPARE(labelsReadingMarkup(&app), QStringList());
    }

    void signOutAndInAgain()
    {
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        auto *gate = app.findChild<AuthGate *>();
        QVERIFY(gate);
        QSignalSpy updateCheck(gate, &AuthGate::automaticUpdateCheckDue);
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.scope().keys().okxKey(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(QStringLiteral("/cfapi/torvane/keys")).size(),
                                  2, kWaitMs); // the automatic choice and the API keys tab
        homeOf(app)->setCurrentIndex(2);
        QPointer<HomePage> oldHome = homeOf(app);

        QCOMPARE(await(app.scope().auth().logout()), std::nullopt);
        QVERIFY(loginOf(app));
        QVERIFY(loginOf(app)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!oldHome, kWaitMs); // discarded with all its tabs
        QVERIFY(!gate->keysLoadedForThisSignIn());
        // The key selection survives the sign-out.
        QCOMPARE(app.scope().keys().okxKey()->id, QStringLiteral("1"));

        LoginPage *login = loginOf(app);
        QTRY_VERIFY_WITH_TIMEOUT(child(login, QStringLiteral("captchaRow"))->isVisible(), kWaitMs);
        QVERIFY(child<QLineEdit>(login, QStringLiteral("usernameField"))->text().isEmpty());
        QTest::keyClicks(child(login, QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(child(login, QStringLiteral("passwordField")), QStringLiteral("secret"));
        QTest::keyClicks(child(login, QStringLiteral("captchaField")), QStringLiteral("AB12"));
        QTest::mouseClick(child(login, QStringLiteral("signInButton")), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        QCOMPARE(homeOf(app)->currentIndex(), 0); // always the first tab after a sign-in
        QVERIFY(gate->keysLoadedForThisSignIn());
        // The automatic key choice runs again, the update check does not.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.requestsTo(QStringLiteral("/cfapi/torvane/keys")).size() >= 4, kWaitMs);
        // Fixed: room for a second update check that must not come, nothing to wait for.
        QTest::qWait(50);
        QCOMPARE(updateCheck.size(), 1); // once per run, after the first session check
        QVERIFY(gate->updateCheckStarted());
    }

    void theSelectionBelongsToTheUserWhoMadeIt()
    {
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        AuthProvider &auth = app.scope().auth();
        KeyProvider &keys = app.scope().keys();
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app) && keys.okxKey() && keys.bnKey(), kWaitMs);
        keys.setOkxKey(ApiKey::fromJson(keyJson("3", "okx", "OKX spare")));

        auto chosen = [&]() {
            return (keys.okxKey() ? keys.okxKey()->id : QString()) + QLatin1Char('/') +
                   (keys.bnKey() ? keys.bnKey()->id : QString());
        };
        // The selection the new main screen finds: connected after the gate, this runs right after
        // the gate has built the screen and before the automatic key choice.
        QStringList seenBySignIn;
        connect(&auth, &AuthProvider::changed, &app, [&]() {
            if (auth.isLoggedIn() && homeOf(app))
                seenBySignIn << chosen();
        });
        auto signInAs = [&](const char *name) {
            QCOMPARE(await(auth.logout()), std::nullopt);
            QTRY_VERIFY_WITH_TIMEOUT(loginOf(app), kWaitMs);
            QSignalSpy notified(&keys, &KeyProvider::changed);
            QCOMPARE(await(auth.login(QString::fromLatin1(name), QStringLiteral("pw"),
                                      QStringLiteral("t1"), QStringLiteral("AB12"))),
                     std::nullopt);
            QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!notified.isEmpty(), kWaitMs); // at the latest by autoLoadKeys
        };

        // The same user again keeps what they chose.
        signInAs("demo");
        QCOMPARE(seenBySignIn, QStringList{QStringLiteral("3/2")});
        QCOMPARE(chosen(), QStringLiteral("3/2"));

        // Someone else finds nothing of the first user's, and gets their own keys chosen.
        signInAs("other");
        QCOMPARE(seenBySignIn.last(), QStringLiteral("/"));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), QStringLiteral("11/12"), kWaitMs);

        // And so does the first user, back again.
        signInAs("demo");
        QCOMPARE(seenBySignIn.last(), QStringLiteral("/"));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), QStringLiteral("1/2"), kWaitMs);
    }

    void theOtherTabsLoadRightAfterTheFirstFrame()
    {
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        HomePage *home = homeOf(app);
        QCOMPARE(home->currentIndex(), 0);
        // Nobody opens a tab or asks for its screen: the funding tab still starts its first
        // load, and the me screen exists, once the strategies tab has been drawn.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_server.requestsTo(QStringLiteral("/okxbot/v1/funding/rates")).isEmpty(), kWaitMs);
        QVERIFY(!m_server.requestsTo(QStringLiteral("/bnbot/v1/funding/rates")).isEmpty());
        QVERIFY(home->findChild<MePage *>());
        QCOMPARE(home->currentIndex(), 0);
    }

    void tabsKeepTheirScreens()
    {
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        HomePage *home = homeOf(app);
        QList<QWidget *> screens;
        for (int i = 0; i < 4; ++i)
            screens << home->tabScreen(i);

        QTest::mouseClick(child<QToolButton>(home, QStringLiteral("tab2")), Qt::LeftButton);
        QCOMPARE(home->currentIndex(), 2);
        QVERIFY(screens.at(2)->isVisible());
        QVERIFY(child<QToolButton>(home, QStringLiteral("tab2"))->property("selected").toBool());

        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&app, Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            QCOMPARE(home->currentIndex(), i);
            QCOMPARE(home->tabBar()->currentIndex(), i);
        }
        for (int i = 0; i < 4; ++i)
            QCOMPARE(home->tabScreen(i), screens.at(i));
    }

    void backFromATabReturnsToTheFirstTab_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("header back arrow") << "arrow";
        QTest::newRow("Escape") << "escape";
    }

    void backFromATabReturnsToTheFirstTab()
    {
        QFETCH(QString, gesture);
        *m_signedIn = true;
        TorvaneApp app;
        app.show();
        QApplication::setActiveWindow(&app);
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app), kWaitMs);
        HomePage *home = homeOf(app);
        home->setCurrentIndex(2);
        QWidget *api = home->tabScreen(2);
        if (gesture == QLatin1String("arrow"))
            QTest::mouseClick(child(api, QStringLiteral("backButton")), Qt::LeftButton);
        else
            QTest::keyClick(api, Qt::Key_Escape);
        QCOMPARE(home->currentIndex(), 0);
        QVERIFY(home->isVisible());
    }
};

QTEST_MAIN(GatesTest)
#include "app_gates_test.moc"
