// The login screen against a scripted account service: the captcha picture, the checks before a
// request, what is sent, the error box and the fresh captcha after a failure, and the keyboard
// alone from the first field to a session.
#include "support/account_support.h"

#include "core/providers/auth_provider.h"
#include "app/account/login_page.h"
#include "app/theme/app_theme.h"
#include "app/utils/app_scope.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/notice_area.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// A window holding a login screen with session state of its own.
struct Host
{
    Host()
    {
        new AppScope(&window);
        new NoticeArea(&window);
        keyboard = new KeyboardFocus(&window);
        page = new LoginPage(&window);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(page);
        window.resize(400, 720);
        window.show();
        QApplication::setActiveWindow(&window);
        Q_UNUSED(QTest::qWaitForWindowExposed(&window));
    }

    QLineEdit *field(const QString &name) const { return child<QLineEdit>(page, name); }
    QPushButton *button() const { return child<QPushButton>(page, QStringLiteral("signInButton")); }
    QLabel *errorBox() const { return child<QLabel>(page, QStringLiteral("loginError")); }

    QWidget window;
    KeyboardFocus *keyboard;
    LoginPage *page;
};

int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ++count;
        }
    }
    return count;
}

} // namespace

class LoginTest final : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QTemporaryDir m_cookies;
    std::shared_ptr<std::atomic<int>> m_captchas = std::make_shared<std::atomic<int>>(0);

    void serveCaptchas(const QString &svgBody)
    {
        auto counter = m_captchas;
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"),
                    [counter, svgBody](const RecordedRequest &) {
                        const int n = ++*counter;
                        return CannedReply::json(
                            200,
                            QJsonObject{{QStringLiteral("token"), QStringLiteral("t%1").arg(n)},
                                        {QStringLiteral("svg"), svgBody}});
                    });
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(m_server.baseUrl(), m_cookies);
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
                    CannedReply::json(401, QJsonObject{{"error", "not signed in"}}));
    }

    void init()
    {
        m_server.clearRequests();
        *m_captchas = 0;
        serveCaptchas(
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"116\" "
                           "height=\"42\"><text x=\"8\" y=\"30\">A B\n 1 2</text></svg>"));
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
                    CannedReply::json(200, QJsonObject{{"uid", 7}, {"username", "demo"}}));
    }

    void captchaText_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters with blanks and line breaks")
            << "<svg><text x=\"1\" fill=\"#333\">a B\n\t c 4 </text></svg>"
            << "aBc4";
        QTest::newRow("element name in capitals") << "<svg><TEXT>xY</TEXT></svg>"
                                                  << "xY";
        QTest::newRow("only the first text element")
            << "<svg><text>one</text><text>two</text></svg>"
            << "one";
        QTest::newRow("no text element") << "<svg><path d=\"M0 0L9 9\"/></svg>"
                                         << "";
        QTest::newRow("empty text element") << "<svg><text>  \n </text></svg>"
                                            << "";
    }

    void captchaText()
    {
        QFETCH(QString, svg);
        QFETCH(QString, text);
        QCOMPARE(LoginPage::captchaPlainText(svg), text);
    }

    void theCaptchaIsDrawnFromItsText()
    {
        Host host;
        auto *preview = child(host.page, QStringLiteral("captchaPreview"));
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("captchaRow"))->isVisible(),
                                 kWaitMs);
        QCOMPARE(preview->size(), QSize(116, 42));
        const QImage picture = preview->grab().toImage();
        // Dark letters in the middle of a light panel.
        QVERIFY(darkPixels(picture, QRect(30, 12, 56, 18)) > 20);
        QVERIFY(qGray(picture.pixel(3, 3)) > 200);
    }

    void aCaptchaWithoutTextIsRenderedAsItsPicture()
    {
        serveCaptchas(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"116\" "
                                     "height=\"42\"><rect width=\"116\" height=\"42\" "
                                     "fill=\"#00ff00\"/></svg>"));
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("captchaRow"))->isVisible(),
                                 kWaitMs);
        const QImage picture = child(host.page, QStringLiteral("captchaPreview"))->grab().toImage();
        QCOMPARE(QColor(picture.pixel(58, 21)), QColor(0, 255, 0));
    }

    void aCaptchaReplyWithoutTokenLeavesTheRowHidden()
    {
        m_server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"),
                    CannedReply::json(200, QJsonObject{{"svg", "<svg/>"}}));
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requestsTo(QStringLiteral("/cfapi/captcha")).isEmpty(),
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs); // the reply is handled
        QVERIFY(!child(host.page, QStringLiteral("captchaRow"))->isVisible());
        // Signing in is still possible, with an empty token and code.
        QTest::keyClicks(host.field(QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(host.field(QStringLiteral("passwordField")), QStringLiteral("pw"));
        QTest::keyClick(host.field(QStringLiteral("passwordField")), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(QStringLiteral("/cfapi/login")).size(), 1,
                                  kWaitMs);
        const QJsonObject body =
            bodyOf(m_server.requestsTo(QStringLiteral("/cfapi/login")).first());
        QCOMPARE(body.value("captcha_token").toString(), QString());
        QCOMPARE(body.value("captcha_code").toString(), QString());
    }

    void missingNameOrPassword_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("no user name") << ""
                                      << "pw";
        QTest::newRow("no password") << "demo"
                                     << "";
        QTest::newRow("blanks only") << "   "
                                     << "  ";
    }

    void missingNameOrPassword()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        Host host;
        QTest::keyClicks(host.field(QStringLiteral("usernameField")), username);
        QTest::keyClicks(host.field(QStringLiteral("passwordField")), password);
        QTest::mouseClick(host.button(), Qt::LeftButton);
        QVERIFY(host.errorBox()->isVisible());
        QCOMPARE(host.errorBox()->text(), QStringLiteral("请输入用户名和密码"));
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        QVERIFY(m_server.requestsTo(QStringLiteral("/cfapi/login")).isEmpty());
    }

    void whatIsSentIsTrimmed()
    {
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(host.page->captchaToken() == QLatin1String("t1"), kWaitMs);
        QTest::keyClicks(host.field(QStringLiteral("usernameField")), QStringLiteral(" demo  "));
        QTest::keyClicks(host.field(QStringLiteral("passwordField")), QStringLiteral("  p w "));
        QTest::keyClicks(host.field(QStringLiteral("captchaField")), QStringLiteral(" AB12 "));
        QTest::keyClick(host.field(QStringLiteral("captchaField")), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(authProvider(host.page).isLoggedIn(), kWaitMs);
        const QJsonObject body =
            bodyOf(m_server.requestsTo(QStringLiteral("/cfapi/login")).first());
        QCOMPARE(body.keys().size(), 4);
        QCOMPARE(body.value("username").toString(), QStringLiteral("demo"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("p w"));
        QCOMPARE(body.value("captcha_token").toString(), QStringLiteral("t1"));
        QCOMPARE(body.value("captcha_code").toString(), QStringLiteral("AB12"));
        QVERIFY(!host.errorBox()->isVisible());
    }

    void aFailedSignInShowsTheErrorAndAFreshCaptcha()
    {
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
                    CannedReply::json(400, QJsonObject{{"error", "bad captcha"}}));
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(host.page->captchaToken() == QLatin1String("t1"), kWaitMs);
        QTest::keyClicks(host.field(QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(host.field(QStringLiteral("passwordField")), QStringLiteral("pw"));
        QTest::keyClicks(host.field(QStringLiteral("captchaField")), QStringLiteral("ZZZZ"));
        QTest::mouseClick(host.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(host.errorBox()->isVisible(), kWaitMs);
        QCOMPARE(host.errorBox()->text(), QStringLiteral("验证码错误"));
        QTRY_COMPARE_WITH_TIMEOUT(host.page->captchaToken(), QStringLiteral("t2"), kWaitMs);
        QVERIFY(host.field(QStringLiteral("captchaField"))->text().isEmpty());
        QCOMPARE(host.field(QStringLiteral("usernameField"))->text(), QStringLiteral("demo"));
        QCOMPARE(host.field(QStringLiteral("passwordField"))->text(), QStringLiteral("pw"));
        QVERIFY(host.button()->isEnabled());
        QVERIFY(!authProvider(host.page).isLoggedIn());
        // Sign-in errors go to the box, never to a notice.
        QVERIFY(shownNotice(host.page).isEmpty());
    }

    void tappingThePictureFetchesANewCaptcha()
    {
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(host.page->captchaToken() == QLatin1String("t1"), kWaitMs);
        QTest::keyClicks(host.field(QStringLiteral("captchaField")), QStringLiteral("AB"));
        QTest::mouseClick(child(host.page, QStringLiteral("captchaPreview")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.page->captchaToken(), QStringLiteral("t2"), kWaitMs);
        QVERIFY(host.field(QStringLiteral("captchaField"))->text().isEmpty());
    }

    void signingInWithTheKeyboardAlone()
    {
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(host.page->captchaToken() == QLatin1String("t1"), kWaitMs);
        QVERIFY(tabTo(&host.window, host.field(QStringLiteral("usernameField"))));
        QCOMPARE(tabOrder(&host.window, 5),
                 (QStringList{QStringLiteral("passwordField"), QStringLiteral("captchaField"),
                              QStringLiteral("captchaPreview"), QStringLiteral("signInButton"),
                              QStringLiteral("usernameField")}));
        typeKeys(&host.window, QStringLiteral("demo"));
        press(&host.window, Qt::Key_Return); // on to the password
        typeKeys(&host.window, QStringLiteral("pw"));
        press(&host.window, Qt::Key_Tab);
        typeKeys(&host.window, QStringLiteral("AB12"));
        press(&host.window, Qt::Key_Tab);
        QCOMPARE(host.keyboard->ringTarget(), child(host.page, QStringLiteral("captchaPreview")));
        press(&host.window, Qt::Key_Space); // a fresh captcha clears the code typed for the old
        QTRY_COMPARE_WITH_TIMEOUT(host.page->captchaToken(), QStringLiteral("t2"), kWaitMs);
        QVERIFY(host.field(QStringLiteral("captchaField"))->text().isEmpty());
        press(&host.window, Qt::Key_Tab, Qt::ShiftModifier);
        typeKeys(&host.window, QStringLiteral("CD34"));
        press(&host.window, Qt::Key_Tab);
        press(&host.window, Qt::Key_Tab);
        QCOMPARE(keyTarget(&host.window), host.button());
        press(&host.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(authProvider(host.page).isLoggedIn(), kWaitMs);
        const QList<RecordedRequest> sent = m_server.requestsTo(QStringLiteral("/cfapi/login"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        QCOMPARE(body.value("username").toString(), QStringLiteral("demo"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("pw"));
        QCOMPARE(body.value("captcha_token").toString(), QStringLiteral("t2"));
        QCOMPARE(body.value("captcha_code").toString(), QStringLiteral("CD34"));
    }

    void aRunningSignInCannotBeSentTwice()
    {
        CannedReply slow = CannedReply::json(200, QJsonObject{{"uid", 7}, {"username", "demo"}});
        slow.delayMs = 400;
        m_server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"), slow);
        Host host;
        QTest::keyClicks(host.field(QStringLiteral("usernameField")), QStringLiteral("demo"));
        QTest::keyClicks(host.field(QStringLiteral("passwordField")), QStringLiteral("pw"));
        QTest::mouseClick(host.button(), Qt::LeftButton);
        QCOMPARE(host.button()->text(), QStringLiteral("Signing in..."));
        QVERIFY(!host.button()->isEnabled());
        QTest::keyClick(host.field(QStringLiteral("passwordField")), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(authProvider(host.page).isLoggedIn(), kWaitMs);
        QCOMPARE(m_server.requestsTo(QStringLiteral("/cfapi/login")).size(), 1);
    }
};

QTEST_MAIN(LoginTest)
#include "app_login_test.moc"
