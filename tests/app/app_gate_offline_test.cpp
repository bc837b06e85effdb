// The start-up gates when things go wrong: a client that cannot be prepared, and a server that
// cannot be reached.
#include "support/account_support.h"

#include "app/account/login_page.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

class OfflineGateTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::dark().apply(*qApp); }

    // Runs first, while the shared client has not been prepared yet.
    void aClientThatCannotBePreparedShowsTheFailureScreen()
    {
        TorvaneApp app;
        app.show();
        auto *failure = child(&app, QStringLiteral("startupFailure"));
        QTRY_VERIFY_WITH_TIMEOUT((failure = child(&app, QStringLiteral("startupFailure"))) &&
                                     failure->isVisible(),
                                 kWaitMs);
        QCOMPARE(child<QLabel>(failure, QStringLiteral("startupFailureTitle"))->text(),
                 QStringLiteral("App initialization failed"));
        QVERIFY(child<QLabel>(failure, QStringLiteral("startupFailureText"))
                    ->text()
                    .contains(QStringLiteral("cookie folder")));
        QVERIFY(!app.findChild<AuthGate *>());
    }

    void anUnreachableServerEndsOnTheLoginScreen()
    {
        QTemporaryDir cookies;
        await(ApiClient::shared().init(ApiClientConfig{
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())),
            cookies.path() + QStringLiteral("/.cookies/"), std::chrono::milliseconds(5000)}));
        TorvaneApp app;
        app.show();
        auto *gate = app.findChild<AuthGate *>();
        QVERIFY(gate);
        QSignalSpy updateCheck(gate, &AuthGate::automaticUpdateCheckDue);
        // The spinner stays while the session check runs.
        QVERIFY(child(gate, QStringLiteral("sessionSpinner"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage *>(gate->content()), kWaitMs);
        QVERIFY(gate->content()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(updateCheck.size(), 1, kWaitMs);
        QVERIFY(gate->updateCheckStarted());
    }
};

int main(int argc, char *argv[])
{
    // A documents folder where the cookie folder cannot be made: a file holds its name.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QFile blocker(home.path() + QStringLiteral("/Documents/.cookies"));
    if (!blocker.open(QIODevice::WriteOnly))
        return 2;
    blocker.close();

    QApplication app(argc, argv);
    OfflineGateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_gate_offline_test.moc"
