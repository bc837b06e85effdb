// The Me tab on the offscreen platform against a loopback server: the profile card, the version
// panel (also with the update server out of reach), the manual update check and signing out,
// also with the keyboard alone.
#include "support/await.h"
#include "support/update_support.h"

#include "core/providers/auth_provider.h"
#include "core/services/api_client.h"
#include "app/account/me_page.h"
#include "app/update/app_update_flow.h"
#include "app/utils/app_scope.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/keyboard_focus.h"

#include <QJsonObject>
#include <QPushButton>

namespace {

// publish() serves this path and the refused-check test counts requests to it, so both must use
// the same string.
const QString kManifest = QStringLiteral("/updates/update.json");

// The Me tab in a window of its own, with its own session state.
struct MeHost : UpdateHost
{
    AppScope *scope;
    MePage *page;

    MeHost()
        : scope(new AppScope(&window))
        , page(nullptr)
    {
        // The base constructor has already run and made its own screen. That one is deleted and
        // the inherited pointer moved to the Me page, so code that works through the base's screen
        // member acts on this page.
        delete screen;
        page = new MePage(&window);
        screen = page;
        // No layout is set here, so the page gets the window's size by hand. It is also shown
        // explicitly, because Qt keeps a child hidden when it is added to a window that is already
        // visible.
        page->resize(window.size());
        page->show();
    }

    // An absent label yields "<missing>" rather than an empty string. One profile row expects an
    // empty name, and without this marker it would pass even if the label did not exist.
    [[nodiscard]] QString text(const QString &name) const
    {
        auto *label = window.findChild<ElidedLabel *>(name);
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // The subtitle is searched for inside the version tile, not the whole window, because inner
    // names such as "tileChevron" occur in more than one tile. Both widgets must exist before this
    // is called.
    [[nodiscard]] QString versionLine() const
    {
        auto *tile = window.findChild<QWidget *>(QStringLiteral("versionTile"));
        auto *subtitle = tile->findChild<ElidedLabel *>(QStringLiteral("tileSubtitle"));
        return subtitle->text();
    }
};

} // namespace

// Each test starts from the defaults of init(), overrides the canned replies it needs and then
// builds a MeHost. The server and the cookie folder live as long as the class. The logout reply is
// not among the defaults, so a test that signs out sets it itself.
class MePageTest final : public QObject
{
    Q_OBJECT

    TestServer m_server; // the account service and the update folder
    QTemporaryDir m_cookies;
    // Replaced by init() before every test row, so files of one update run cannot reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the update configuration: the service's side and the test hold the same record,
    // which lets a test check afterwards that nothing was launched.
    std::shared_ptr<LaunchRecord> m_launches;

    // Can be called again in the middle of a test; later requests then get the new release. The
    // panel joins the two values as version+build, and with a build of 0 it shows the version
    // alone, as "1.7.0".
    void publish(const QString &version, qint64 build)
    {
        m_server.on(QStringLiteral("GET"), kManifest,
                    CannedReply::json(200, QJsonObject{{QStringLiteral("version"), version},
                                                       {QStringLiteral("buildNumber"), build}}));
    }
    // Has to run before the MeHost is built, so that the account state it loads comes from this
    // reply.
    void signedInAs(const QJsonObject &me)
    {
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"), CannedReply::json(200, me));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        // The handler ignores the exit code and returns, so an update flow that asks to exit does
        // not end the test process.
        AppUpdateFlow::setExitHandler([](int) {});
        initSharedClient(m_server.baseUrl(), m_cookies);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_launches = std::make_shared<LaunchRecord>();
        AppUpdateService::configureInstance(updateConfig(m_server.baseUrl(), *m_dir, m_launches));
        signedInAs(QJsonObject{{QStringLiteral("uid"), 42}, {QStringLiteral("username"), "alice"}});
        // This equals the installed release, 1.6.8+42, so a check finds nothing newer unless the
        // test publishes something else.
        publish(QStringLiteral("1.6.8"), 42);
        // Request counts start from zero in each test; the sign-out tests expect exactly one
        // logout request.
        m_server.clearRequests();
    }

    void theProfileCardShowsWhoIsSignedIn_data()
    {
        QTest::addColumn<QJsonObject>("me");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::newRow("signed in")
            << QJsonObject{{QStringLiteral("uid"), 42}, {QStringLiteral("username"), "alice"}}
            << "alice"
            << "UID: 42";
        // The uid is a string here and a number in the row above; both must be printed. An empty
        // user name stays empty and is not replaced by the placeholder of the row below.
        QTest::newRow("empty user name")
            << QJsonObject{{QStringLiteral("uid"), "u-7"}, {QStringLiteral("username"), ""}} << ""
            << "UID: u-7";
        QTest::newRow("nobody") << QJsonObject{{QStringLiteral("uid"), QJsonValue::Null}} << "用户"
                                << "UID: -";
    }

    void theProfileCardShowsWhoIsSignedIn()
    {
        QFETCH(QJsonObject, me);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        signedInAs(me);
        MeHost host;
        // The comparisons below do not retry, so the account reply has to be handled first.
        QTRY_VERIFY_WITH_TIMEOUT(!host.scope->auth().isLoading(), kWaitMs);
        QCOMPARE(host.text(QStringLiteral("profileName")), name);
        QCOMPARE(host.text(QStringLiteral("profileUid")), uid);
    }

    void theVersionPanelShowsBothReleases()
    {
        // The panel drops the leading "v": "v1.7.0" with build 43 is expected to read "1.7.0+43".
        publish(QStringLiteral("v1.7.0"), 43);
        MeHost host;
        // A plain comparison on purpose: it reads the placeholders before the event loop has
        // delivered either release.
        QCOMPARE(host.versionLine(), QStringLiteral("...  ·  服务器 ..."));
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(),
                                  QStringLiteral("1.6.8+42  ·  服务器 1.7.0+43"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(host.text(QStringLiteral("profileName")), QStringLiteral("alice"),
                                  kWaitMs);
        QVERIFY(!host.window.findChild<QWidget *>(QStringLiteral("versionTile"))
                     ->findChild<QWidget *>(QStringLiteral("tileChevron")));
        QVERIFY(host.window.findChild<QWidget *>(QStringLiteral("checkUpdateTile"))
                    ->findChild<QWidget *>(QStringLiteral("tileChevron")));
    }

    void anUnreachableUpdateServerReadsFailed()
    {
        // Nothing listens on this port, so only the update requests fail. The configuration
        // replaces the one from init() and must be in place before the host is built. The
        // installed release is still shown, as it does not depend on the server.
        AppUpdateConfig config =
            updateConfig(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())),
                         *m_dir, m_launches);
        AppUpdateService::configureInstance(config);
        MeHost host;
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(),
                                  QStringLiteral("1.6.8+42  ·  服务器 获取失败"), kWaitMs);
        QCOMPARE(shownNotice(&host.window), QString()); // the panel reports nothing beyond its text
    }

    void theManualCheckReportsAndRefreshesThePanel()
    {
        MeHost host;
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(),
                                  QStringLiteral("1.6.8+42  ·  服务器 1.6.8+42"), kWaitMs);
        tap(child(&host.window, QStringLiteral("checkUpdateTile")));
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(&host.window), QStringLiteral("当前已是最新版本"),
                                  kWaitMs);
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("success"));
        // The panel refreshes after each check: let that refresh land before publishing, or it
        // may already read the release published below.
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdateFlow::isChecking(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!host.page->isRefreshingVersion(), kWaitMs);

        // A release published meanwhile: the dialog offers it, and afterwards the panel shows it.
        publish(QStringLiteral("1.7.0"), 0);
        tap(child(&host.window, QStringLiteral("checkUpdateTile")));
        QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        // The check is not over while the dialog waits for an answer, and the panel refreshes
        // after the check. It therefore still shows the old release here, and 1.7.0 only once the
        // dialog is dismissed.
        QCOMPARE(host.versionLine(), QStringLiteral("1.6.8+42  ·  服务器 1.6.8+42"));
        QTest::mouseClick(child(&host.window, QStringLiteral("updateLaterButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(), QStringLiteral("1.6.8+42  ·  服务器 1.7.0"),
                                  kWaitMs);
        // The checking state is static and outlives this host. A check left running would cause
        // the next manual one to be refused.
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdateFlow::isChecking(), kWaitMs);
    }

    void theKeyboardChecksForUpdatesAndSignsOut()
    {
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/logout"),
                    CannedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}}));
        MeHost host;
        auto *keyboard = new KeyboardFocus(&host.window);
        // Qt gives keyboard focus to widgets of the active window, so Tab and the focus ring
        // depend on this.
        QApplication::setActiveWindow(&host.window);
        QWidget *window = &host.window;
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(),
                                  QStringLiteral("1.6.8+42  ·  服务器 1.6.8+42"), kWaitMs);
        QWidget *tile = child(window, QStringLiteral("checkUpdateTile"));
        QVERIFY(tabTo(window, tile));
        QCOMPARE(keyboard->ringTarget(), tile);
        press(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(window), QStringLiteral("当前已是最新版本"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdateFlow::isChecking(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!host.page->isRefreshingVersion(), kWaitMs);

        // The offer keeps the keyboard on itself: a stray Enter starts nothing. Tab reaches its
        // buttons, and only those.
        publish(QStringLiteral("1.7.0"), 0);
        // Focus is still on the tile from the first check, so this also proves that Space
        // activates it as Return did.
        press(window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        press(window, Qt::Key_Return);
        QVERIFY(host.isOpen(QStringLiteral("updateDialog")));
        // Three steps over two buttons wrap around to the first, which shows that nothing else is
        // in the cycle. They also leave the focus on the "later" button, which the next Return
        // presses.
        QCOMPARE(tabOrder(window, 3), (QStringList{QStringLiteral("updateLaterButton"),
                                                   QStringLiteral("updateNowButton"),
                                                   QStringLiteral("updateLaterButton")}));
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        QVERIFY(m_launches->started.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdateFlow::isChecking(), kWaitMs);

        // The waits so far followed the update check, not the account, so the sign-in is awaited
        // separately before signing out.
        QTRY_VERIFY_WITH_TIMEOUT(host.scope->auth().isLoggedIn(), kWaitMs);
        QVERIFY(tabTo(window, child(window, QStringLiteral("signOutButton"))));
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!host.scope->auth().isLoggedIn(), kWaitMs);
        QCOMPARE(m_server.requestsTo(QStringLiteral("/cfapi/logout")).size(), 1);
    }

    void aManualCheckDuringTheAutomaticOneIsRefused()
    {
        MeHost host;
        QTRY_COMPARE_WITH_TIMEOUT(host.versionLine(),
                                  QStringLiteral("1.6.8+42  ·  服务器 1.6.8+42"), kWaitMs);
        // The panel's first load has already requested the manifest. Without clearing it the count
        // below would be 3, not 2.
        m_server.clearRequests();
        // A QCoro task starts running when it is called, so the check is already marked as running
        // on the next line. The task is kept in a variable so that its end can be awaited.
        QCoro::Task<> automatic = AppUpdateFlow::check(&host.window, false);
        QVERIFY(AppUpdateFlow::isChecking());
        tap(child(&host.window, QStringLiteral("checkUpdateTile")));
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(&host.window), QStringLiteral("正在检查更新，请稍候"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(automatic.isReady(), kWaitMs);
        // The automatic check asked once; the refused manual one only refreshed the panel.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(kManifest).size(), 2, kWaitMs);
        QCOMPARE(host.versionLine(), QStringLiteral("1.6.8+42  ·  服务器 1.6.8+42"));
    }

    void signingOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice"); // "" when it succeeds
        QTest::newRow("succeeds") << 200 << QJsonObject{{QStringLiteral("ok"), true}} << "";
        // The server's text has spaces around it and is in English; the notice is expected trimmed
        // and translated.
        QTest::newRow("fails") << 500
                               << QJsonObject{{QStringLiteral("error"),
                                               QStringLiteral(" Network error ")}}
                               << "网络错误";
    }

    void signingOut()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/logout"),
                    CannedReply::json(status, reply));
        MeHost host;
        AuthProvider &auth = host.scope->auth();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isLoggedIn(), kWaitMs);
        auto *button = child<QPushButton>(&host.window, QStringLiteral("signOutButton"));
        QCOMPARE(button->text(), QStringLiteral("退出登录"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Waiting for the request first proves that the click reached the server. In the failing
        // row the user is signed in both before and after, so that state alone would show nothing.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(QStringLiteral("/cfapi/logout")).size(), 1,
                                  kWaitMs);
        if (notice.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!auth.isLoggedIn(), kWaitMs);
            QCOMPARE(shownNotice(&host.window), QString());
            QCOMPARE(host.text(QStringLiteral("profileName")), QStringLiteral("用户"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(shownNotice(&host.window), notice, kWaitMs);
            QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));
            // Read after the error notice has appeared, when the failed reply has been handled: a
            // refused logout must leave the session in place.
            QVERIFY(auth.isLoggedIn());
        }
    }
};

QTEST_MAIN(MePageTest)
#include "app_me_page_test.moc"
