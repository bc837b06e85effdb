// The update flow on the offscreen platform: the update dialog (normal and forced), the declined
// release, the checking flag, the progress dialog, the installer start and every failure notice.
#include "support/plain_text_checks.h"
#include "support/release_key.h"
#include "support/update_support.h"

#include "app/update/app_update_flow.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <utility>

namespace {

// The tests serve the manifest here, and a relative windowsUrl is resolved against this path:
// "setup.exe" in a manifest is fetched from /updates/setup.exe.
const QString kManifest = QStringLiteral("/updates/update.json");

} // namespace

// Each test publishes a manifest on its own server, runs AppUpdateFlow::check on the screen of an
// UpdateHost, answers the dialogs as a user would, and then looks at the notice, the remembered
// decline, the started installers and the exit codes. The check is a coroutine, so the tests wait
// with the QTRY macros, which keep the event loop turning for the network and the dialogs. The
// flow's checking flag and the service instance are shared by the whole process: a test has to see
// its task finished before it returns, or the next test's check is refused.
class UpdateFlowTest final : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Holds both prefs.ini, with the declined release, and the updates folder with the downloaded
    // installers. A fresh folder for each test keeps a decline or a file of one test from changing
    // the result of the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the service through its configuration. The service adds the path of each
    // installer it starts to `started`; a test that sets `failure` beforehand makes the start
    // fail, and the attempt is still listed in `started`.
    std::shared_ptr<LaunchRecord> m_launches;
    // The exit codes the flow asked for, collected by the handler set in initTestCase() instead of
    // ending the test program.
    QList<int> m_exits;

    // Publishing again within a test changes what the next check finds; the step from 1.7.0 to
    // 1.7.1 depends on that.
    void publish(QJsonObject manifest)
    {
        m_server->on(QStringLiteral("GET"), kManifest, CannedReply::json(200, manifest));
    }
    // Without a windowsUrl the manifest can be offered but names no installer, so the tests that
    // use this form without one stop at the dialog and never press the update button.
    void publish(const QString &version, qint64 build = 0, bool force = false,
                 const QString &windowsUrl = {})
    {
        QJsonObject manifest{{QStringLiteral("version"), version},
                             {QStringLiteral("buildNumber"), build},
                             {QStringLiteral("force"), force}};
        // Leaves the key out altogether instead of sending an empty address.
        if (!windowsUrl.isEmpty())
            manifest.insert(QStringLiteral("windowsUrl"), windowsUrl);
        publish(manifest);
    }

    // Reads the preference file directly, not through the service, so it shows what was really
    // stored. A missing key gives an invalid QVariant, whose toString() is empty: an empty result
    // means no release is remembered as declined.
    [[nodiscard]] QString dismissed() const
    {
        return QSettings(m_dir->path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat)
            .value(AppUpdateService::kDismissedKey)
            .toString();
    }

    // Runs a check to its end (dialogs answered by `answer`, called once the dialog is open).
    void runCheck(UpdateHost &host, bool manual, const std::function<void()> &answer = {})
    {
        // A QCoro task starts running at once, up to its first wait, so the check is already under
        // way when this line returns.
        QCoro::Task<> task = AppUpdateFlow::check(host.screen, manual);
        if (answer) {
            // When a wait fails, the macro records the failure and by default returns from this
            // function only; the calling test goes on, and its later lines may then fail as well.
            QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
            answer();
        }
        // The task becomes ready when the whole flow has ended, so an answer that leaves the
        // dialog open shows up here as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        // However a check ends, the flag has to be down again, since a raised flag refuses every
        // later check.
        QVERIFY(!AppUpdateFlow::isChecking());
    }

    // Presses a button by its object name. A missing or hidden button fails with that name as the
    // message, instead of a null pointer being used or a click going to something the user could
    // not see.
    static void click(UpdateHost &host, const QString &button)
    {
        auto *b = child<QPushButton>(&host.window, button);
        QVERIFY2(b && b->isVisible(), qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Starts a manual check of a published release and presses "立即更新".
    QCoro::Task<> startUpdate(UpdateHost &host)
    {
        // A manual check, so the release is offered even if it was declined before.
        QCoro::Task<> task = AppUpdateFlow::check(host.screen, true);
        // The QTRY macros contain a bare `return;`, which does not compile in a function that
        // returns a task. The lambda returns void and gives them a place to leave from; after a
        // failure in it the task is still returned.
        [&]() {
            QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
            click(host, QStringLiteral("updateNowButton"));
            // Returning with the progress dialog open lets a test that feeds the download by hand
            // look at the dialog before any byte has arrived.
            QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateProgressDialog")), kWaitMs);
        }();
        return task;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        // Set once for all tests. Capturing `this` is fine for as long as the handler can be
        // called, because the test object lives until the run is over.
        AppUpdateFlow::setExitHandler([this](int code) { m_exits << code; });
    }

    void init()
    {
        // The server comes first because its address goes into the configuration below.
        m_server = std::make_unique<TestServer>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_launches = std::make_shared<LaunchRecord>();
        m_exits.clear();
        // Last, because it takes the server, the folder and the launch record made above. It
        // replaces the configuration of the previous test, whose server and folder are gone by
        // now; a test that needs another one calls it again before its first check.
        AppUpdateService::configureInstance(updateConfig(m_server->baseUrl(), *m_dir, m_launches));
    }

    // A started installer ends the program a second later; let that happen inside the test that
    // started it, so it cannot land in the next one.
    void cleanup()
    {
        // A failed start is listed in `started` too but is not followed by an exit, so without the
        // test of `failure` this would wait for the whole timeout and fail.
        if (m_launches && !m_launches->started.isEmpty() && !m_launches->failure)
            QTRY_VERIFY_WITH_TIMEOUT(!m_exits.isEmpty(), kWaitMs);
    }

    void progressTexts_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << 0.0 << "准备下载...";
        QTest::newRow("45.6 % rounds up") << 0.456 << "46%";
        QTest::newRow("45.4 % rounds down") << 0.454 << "45%";
        QTest::newRow("done") << 1.0 << "100%";
        QTest::newRow("above 1 is clamped") << 1.7 << "100%";
        // Clamped to 0 first, so it reads like a download that has not begun and not as a negative
        // percentage.
        QTest::newRow("below 0 is clamped") << -0.5 << "准备下载...";
    }

    void progressTexts()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(AppUpdateFlow::progressText(progress), text);
    }

    void nothingNewer_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("notice");
        // Someone who asked gets an answer; the automatic check stays silent when there is nothing
        // to offer.
        QTest::newRow("manual") << true << "当前已是最新版本";
        QTest::newRow("automatic") << false << "";
    }

    void nothingNewer()
    {
        QFETCH(bool, manual);
        QFETCH(QString, notice);
        // Puts a declined release in place, so that the last comparison proves it was removed.
        // Without this line the value would be empty from the start.
        AppUpdateService::instance().rememberDismissedRelease(QStringLiteral("1.7.0"));
        // The same version and build as the running program, which theDialogShowsBothReleases()
        // reads as 1.6.8+42: an equal release does not count as newer.
        publish(QStringLiteral("1.6.8"), 42);
        UpdateHost host;
        // No answer is given, so the check has to end by itself; a dialog opening here would hold
        // it until the timeout.
        runCheck(host, manual);
        QCOMPARE(shownNotice(&host.window), notice);
        QVERIFY(!child(&host.window, QStringLiteral("updateDialog")));
        // Finding nothing newer forgets a declined release.
        QCOMPARE(dismissed(), QString());
    }

    void theDialogShowsBothReleases()
    {
        // The leading "v" is dropped for display: the server version is expected as 1.7.0+43.
        publish(QStringLiteral("v1.7.0"), 43);
        UpdateHost host;
        runCheck(host, false, [&]() {
            QCOMPARE(child<QLabel>(&host.window, QStringLiteral("updateDialogTitle"))->text(),
                     QStringLiteral("发现新版本"));
            QCOMPARE(child<QLabel>(&host.window, QStringLiteral("updateDialogText"))->text(),
                     QStringLiteral("检测到可用更新，确认后将下载并安装。"));
            QCOMPARE(child<QLabel>(&host.window, QStringLiteral("currentVersionValue"))->text(),
                     QStringLiteral("1.6.8+42"));
            QCOMPARE(child<QLabel>(&host.window, QStringLiteral("serverVersionValue"))->text(),
                     QStringLiteral("1.7.0+43"));
            QVERIFY(child(&host.window, QStringLiteral("updateLaterButton"))->isVisible());
            QCOMPARE(labelsReadingMarkup(&host.window), QStringList());
            // The dialog has to be answered inside the lambda, because runCheck() waits for the
            // end of the flow right after it.
            click(host, QStringLiteral("updateLaterButton"));
        });
        QVERIFY(!host.isOpen(QStringLiteral("updateDialog")));
    }

    void aDeclinedReleaseIsOfferedAgainOnlyByHandOrWhenNewer()
    {
        // No build number is given, and the remembered text is then the bare version, without a
        // "+0".
        publish(QStringLiteral("1.7.0"));
        UpdateHost host;
        runCheck(host, false, [&]() { click(host, QStringLiteral("updateLaterButton")); });
        QCOMPARE(dismissed(), QStringLiteral("1.7.0"));

        // The next automatic check (the next start) shows nothing for it.
        runCheck(host, false);
        QVERIFY(!child(&host.window, QStringLiteral("updateDialog")));
        QCOMPARE(shownNotice(&host.window), QString());

        // A manual check offers it anyway; closing the dialog with a tap beside it declines.
        runCheck(host, true, [&]() {
            // The widget with this name reaches beyond the visible panel, so a click near its top
            // left corner, at (4, 4), lands beside the panel and not on a button.
            QTest::mouseClick(child(&host.window, QStringLiteral("updateDialog")), Qt::LeftButton,
                              Qt::NoModifier, QPoint(4, 4));
        });
        QCOMPARE(dismissed(), QStringLiteral("1.7.0"));

        // A newer release is offered automatically again.
        publish(QStringLiteral("1.7.1"));
        // The stored 1.7.0 silences that release but not a later one. Declining 1.7.1 then takes
        // its place, as there is a single remembered release.
        runCheck(host, false, [&]() { click(host, QStringLiteral("updateLaterButton")); });
        QCOMPARE(dismissed(), QStringLiteral("1.7.1"));
    }

    void aForcedUpdateCannotBePutOff()
    {
        publish(QStringLiteral("1.7.0"), 0, true);
        UpdateHost host;
        runCheck(host, false, [&]() {
            // The button must not exist at all; a hidden or disabled one would fail here too.
            QVERIFY(!child(&host.window, QStringLiteral("updateLaterButton")));
            QVERIFY(child(&host.window, QStringLiteral("updateNowButton"))->isVisible());
            // Neither a tap beside the dialog nor Escape closes it.
            QTest::mouseClick(child(&host.window, QStringLiteral("updateDialog")), Qt::LeftButton,
                              Qt::NoModifier, QPoint(4, 4));
            // Escape goes to the focused widget and then to the dialog itself, because either
            // could be the one that handles the key.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(child(&host.window, QStringLiteral("updateDialog")), Qt::Key_Escape);
            // Lets a close that was merely queued take effect, so that the next line cannot pass
            // too early.
            QApplication::processEvents();
            QVERIFY(host.isOpen(QStringLiteral("updateDialog")));
            // Only its screen going away ends it, and that is not remembered as declining.
            delete std::exchange(host.screen, nullptr);
        });
        // Had the vanished screen been stored as a decline, the next automatic check would pass
        // over a release the user never answered.
        QCOMPARE(dismissed(), QString());
    }

    void escapePutsOffAnUpdateThatIsNotForced()
    {
        publish(QStringLiteral("1.7.0"));
        UpdateHost host;
        // The key is sent to whatever has the focus, so this also needs the dialog to have taken
        // the focus when it opened.
        runCheck(host, false,
                 [&]() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        QVERIFY(!host.isOpen(QStringLiteral("updateDialog")));
        QCOMPARE(dismissed(), QStringLiteral("1.7.0"));
    }

    void aStrayKeyDoesNotStartTheDownload_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("optional update") << false;
        QTest::newRow("forced update") << true;
    }

    // The automatic check opens its dialog over whatever screen is in front, maybe while the
    // user types: the keys that would press a focused button must not answer it.
    void aStrayKeyDoesNotStartTheDownload()
    {
        QFETCH(bool, forced);
        publish(QStringLiteral("1.7.0"), 0, forced);
        UpdateHost host;
        // A child of the screen, so it is deleted together with it. Its text therefore has to be
        // read before the forced row deletes the screen at the end.
        auto *field = new QLineEdit(host.screen);
        field->setObjectName(QStringLiteral("typingField"));
        field->show();
        host.window.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks below need the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        field->setFocus();
        // Gives the field a known text; a key that got through the dialog, such as C, would change
        // it.
        QTest::keyClicks(field, QStringLiteral("ab"));

        QCoro::Task<> task = AppUpdateFlow::check(host.screen, false);
        QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        // The dialog must take the focus from the field, yet not place it on the update button,
        // where a Space typed in the middle of a sentence would start the download.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus != child(&host.window, QStringLiteral("updateNowButton")));
        // The focused widget is looked up again for each key, since a key may move the focus.
        // Space, Return and Enter can press buttons; C is an ordinary letter that the field would
        // accept.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_C})
            QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        QVERIFY(host.isOpen(QStringLiteral("updateDialog")));
        QVERIFY(!child(&host.window, QStringLiteral("updateProgressDialog")));
        // Nor do the keys reach the screen under the dialog.
        QCOMPARE(field->text(), QStringLiteral("ab"));

        // A forced dialog has no button to put it off, so that row ends the flow by taking the
        // screen away. Exchanging the pointer first leaves null in the host and not the address of
        // a deleted widget.
        if (forced)
            delete std::exchange(host.screen, nullptr);
        else
            click(host, QStringLiteral("updateLaterButton"));
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        QVERIFY(m_launches->started.isEmpty());
    }

    void aSecondCheckIsRefusedWhileOneRuns()
    {
        publish(QStringLiteral("1.7.0"));
        UpdateHost host;
        // Left unanswered, this dialog keeps the first check running for the rest of the test.
        QCoro::Task<> first = AppUpdateFlow::check(host.screen, false);
        QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        QVERIFY(AppUpdateFlow::isChecking());

        // The refused check ends on its own and tells the user why, while the first dialog stays
        // open.
        QCoro::Task<> manual = AppUpdateFlow::check(host.screen, true);
        QTRY_VERIFY_WITH_TIMEOUT(manual.isReady(), kWaitMs);
        QCOMPARE(shownNotice(&host.window), QStringLiteral("正在检查更新，请稍候"));
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));

        // An automatic check is refused as well. The notice of the manual one may still be
        // showing, so the counts below are what is compared, not the notice.
        QCoro::Task<> automatic = AppUpdateFlow::check(host.screen, false);
        QTRY_VERIFY_WITH_TIMEOUT(automatic.isReady(), kWaitMs);
        // One request in total, from the first check: the refused ones end before they ask the
        // server.
        QCOMPARE(m_server->requestsTo(kManifest).size(), 1);
        QCOMPARE(host.window.findChildren<QWidget *>(QStringLiteral("updateDialog")).size(), 1);

        // The first check must still be answerable after two refusals, and its end is what lowers
        // the flag.
        click(host, QStringLiteral("updateLaterButton"));
        QTRY_VERIFY_WITH_TIMEOUT(first.isReady(), kWaitMs);
        QVERIFY(!AppUpdateFlow::isChecking());
    }

    // Unlike finding nothing newer, a failed check is reported in both cases.
    void checkFailuresAreShown_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("automatic") << false;
        QTest::newRow("manual") << true;
    }

    void checkFailuresAreShown()
    {
        QFETCH(bool, manual);
        // The empty JSON object carries no message of its own, so the expected notice is the fixed
        // text with the status, 403.
        m_server->on(QStringLiteral("GET"), kManifest, CannedReply::json(403, QJsonObject{}));
        UpdateHost host;
        runCheck(host, manual);
        QCOMPARE(shownNotice(&host.window), QStringLiteral("Failed to load update manifest (403)"));
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));
    }

    void theDownloadShowsItsProgressAndStartsTheInstaller()
    {
        // Sends headers and body when the test says so, which lets the download stand still at a
        // known size while the dialog is examined.
        StepServer download;
        // An absolute address on a second server; the failure tests use a relative one.
        publish(QStringLiteral("1.7.0"), 0, false,
                download.url(QStringLiteral("/Torvane-windows-1.7.0.exe")).toString());
        UpdateHost host;
        QCoro::Task<> task = startUpdate(host);

        // Both pointers belong to the progress dialog and must not be used once the download has
        // ended and the dialog is closed.
        auto *bar = child<QProgressBar>(&host.window, QStringLiteral("updateProgressBar"));
        auto *status = child<QLabel>(&host.window, QStringLiteral("updateProgressText"));
        QCOMPARE(child<QLabel>(&host.window, QStringLiteral("updateProgressTitle"))->text(),
                 QStringLiteral("正在下载更新"));
        QCOMPARE(status->text(), QStringLiteral("准备下载..."));
        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator.
        QCOMPARE(bar->maximum(), 0); // running without a value

        QTRY_VERIFY_WITH_TIMEOUT(download.hasRequest(), kWaitMs);
        // The version is added to the address as the query t=1.7.0.
        QVERIFY(download.request().startsWith("GET /Torvane-windows-1.7.0.exe?t=1.7.0 "));
        const QByteArray body(1000, 'i');
        download.sendHeaders(body.size());
        // 456 of the 1000 announced bytes make a progress of 0.456: the text rounds it to 46%,
        // while the bar counts in thousandths and stands at 456.
        download.send(body.left(456));
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("46%"), kWaitMs);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 456);
        // A tap beside it or Escape does not hide a running download.
        QTest::mouseClick(child(&host.window, QStringLiteral("updateProgressDialog")),
                          Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClick(child(&host.window, QStringLiteral("updateProgressDialog")),
                        Qt::Key_Escape);
        QVERIFY(host.isOpen(QStringLiteral("updateProgressDialog")));

        // The remaining 544 bytes bring the body to the announced length.
        download.send(body.mid(456));
        download.finish();
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        QVERIFY(!host.isOpen(QStringLiteral("updateProgressDialog")));
        // The file is named after the version in the manifest and not after the last part of the
        // download address.
        const QString saved = m_dir->path() + QStringLiteral("/updates/torvane-1.7.0.exe");
        QCOMPARE(m_launches->started, QStringList{saved});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        QCOMPARE(shownNotice(&host.window), QStringLiteral("安装程序已启动，请跟随提示完成安装"));
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("success"));
        // The program ends a moment later so that the installer can replace it.
        QVERIFY(m_exits.isEmpty());
        // Comparing the whole list also shows that the exit was asked for once, with code 0.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, QList<int>{0}, kWaitMs);
    }

    void withoutALengthTheBarKeepsRunning()
    {
        StepServer download;
        publish(QStringLiteral("1.7.0"), 0, false,
                download.url(QStringLiteral("/s.exe")).toString());
        UpdateHost host;
        QCoro::Task<> task = startUpdate(host);
        auto *status = child<QLabel>(&host.window, QStringLiteral("updateProgressText"));
        auto *bar = child<QProgressBar>(&host.window, QStringLiteral("updateProgressBar"));
        // Any counted progress would give the bar a value above 0.
        QSignalSpy values(bar, &QProgressBar::valueChanged);
        QTRY_VERIFY_WITH_TIMEOUT(download.hasRequest(), kWaitMs);
        // Without a length there is no total to divide by, so no fraction can be worked out and
        // the bar stays busy.
        download.sendHeaders(std::nullopt);
        download.send(QByteArray(100 * 1024, 'a'));
        QCOMPARE(status->text(), QStringLiteral("准备下载..."));
        download.send(QByteArray(300, 'b'));
        download.finish();
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        for (const QList<QVariant> &value : values)
            QVERIFY(value.first().toInt() <= 0);
        QCOMPARE(m_launches->started.size(), 1);
        // 102400 + 300 = 102700 bytes: the file is complete although its size was never announced.
        QCOMPARE(QFileInfo(m_launches->started.first()).size(), 100 * 1024 + 300);
    }

    void downloadAndInstallFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("launchFailure");
        // An empty notice in this table asks for some text of any wording; it does not mean that
        // nothing is shown.
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("keepsFile");
        const QByteArray payload("MZ-installer");
        const QString right = QString::fromLatin1(
            QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
        // An empty 404 carries no text of its own: the HTTP layer's description stands in.
        QTest::newRow("server refuses") << 404 << QByteArray() << ""
                                        << ""
                                        << "" << false;
        QTest::newRow("server explains") << 503 << QByteArray(R"({"msg":"稍后再试"})") << ""
                                         << ""
                                         << "稍后再试" << false;
        // 64 characters, the length of a SHA-256 in hex, so it is the comparison that fails and
        // not the form of the value.
        QTest::newRow("checksum mismatch") << 200 << payload << QString(64, QLatin1Char('a')) << ""
                                           << "Update package checksum mismatch" << false;
        // The checksum is right here, so the flow gets as far as starting the installer. This is
        // the one row that keeps the file: the download was good and only the start failed.
        QTest::newRow("installer cannot start") << 200 << payload << right << "access denied"
                                                << "启动安装程序失败: access denied" << true;
    }

    void downloadAndInstallFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sha256);
        QFETCH(QString, launchFailure);
        QFETCH(QString, notice);
        QFETCH(bool, keepsFile);
        // The build number and the force flag are left out, and the release is still offered.
        QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("1.7.0")},
                             {QStringLiteral("windowsUrl"), QStringLiteral("setup.exe")}};
        if (!sha256.isEmpty())
            manifest.insert(QStringLiteral("sha256"), sha256);
        publish(manifest);
        // Error replies go out as JSON, the form of the body that carries "msg"; the installer
        // goes out as plain bytes.
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(status, body,
                                      status == 200 ? QStringLiteral("application/octet-stream")
                                                    : QStringLiteral("application/json")));
        // Has to be set before startUpdate(), since the flow may reach the start of the installer
        // while the test is waiting.
        if (!launchFailure.isEmpty())
            m_launches->failure = launchFailure;
        UpdateHost host;
        QCoro::Task<> task = startUpdate(host);
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        QVERIFY(!host.isOpen(QStringLiteral("updateProgressDialog")));
        if (notice.isEmpty())
            QVERIFY2(!shownNotice(&host.window).isEmpty(), "no notice");
        else
            QCOMPARE(shownNotice(&host.window), notice);
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));
        QCOMPARE(m_launches->started.size(), launchFailure.isEmpty() ? 0 : 1);
        // entryList() gives an empty list for a folder that does not exist, so a download that
        // never created the folder counts as 0 files.
        const QStringList files =
            QDir(m_dir->path() + QStringLiteral("/updates")).entryList(QDir::Files);
        QCOMPARE(files.size(), keepsFile ? 1 : 0);
        // A failure at any of these steps must leave the program running.
        QVERIFY(m_exits.isEmpty());
        QVERIFY(!AppUpdateFlow::isChecking());
    }

    // With a release key built in, only a release whose statement that key signed is offered,
    // and only its own installer is started: a release signed by another key, unsigned, or
    // raised to a forced 9.9.9 is never offered, and a swapped installer is deleted; the user is
    // told why either way.
    void onlyAReleaseSignedByTheReleaseKeyStarts_data()
    {
        QTest::addColumn<QString>("signedBy"); // "release", "other" or "" for no signature
        QTest::addColumn<QString>("tamper");   // "", "raised" or "swapped"
        QTest::addColumn<QString>("notice");   // "" when the installer starts
        QTest::addColumn<bool>("offered");
        const QString invalid = QStringLiteral("Update release signature invalid");
        QTest::newRow("the release key") << "release"
                                         << ""
                                         << "" << true;
        QTest::newRow("another key") << "other"
                                     << "" << invalid << false;
        QTest::newRow("no signature") << ""
                                      << "" << invalid << false;
        // Raised after signing, so the signature still belongs to 1.7.0 and no longer fits the
        // manifest.
        QTest::newRow("raised to a forced 9.9.9") << "release"
                                                  << "raised" << invalid << false;
        // The manifest itself is untouched and passes, so the release is offered; the swap comes
        // to light once the file has been downloaded and its checksum compared.
        QTest::newRow("installer swapped for another signed one")
            << "release"
            << "swapped"
            << "Update package checksum mismatch" << true;
    }

    void onlyAReleaseSignedByTheReleaseKeyStarts()
    {
        QFETCH(QString, signedBy);
        QFETCH(QString, tamper);
        QFETCH(QString, notice);
        QFETCH(bool, offered);
        const PublishedRelease release{QStringLiteral("1.7.0"), 0, false,
                                       QStringLiteral("setup.exe"),
                                       QByteArray("MZ-signed-installer")};
        const ReleaseKey releaseKey;
        // The same server, folder and launch record as in init(), with the public key added. It
        // has to be in place before the check begins.
        AppUpdateConfig config = updateConfig(m_server->baseUrl(), *m_dir, m_launches);
        config.updatePublicKey = releaseKey.publicKey();
        AppUpdateService::configureInstance(config);
        // The temporary ReleaseKey in the "other" row is a second key, so its signature is well
        // formed but does not match the configured one.
        QJsonObject manifest = signedBy == QLatin1String("other")
                                   ? ReleaseKey().signedManifest(release)
                                   : releaseKey.signedManifest(release);
        if (signedBy.isEmpty())
            manifest.remove(QStringLiteral("releaseSignature"));
        if (tamper == QLatin1String("raised")) {
            manifest.insert(QStringLiteral("version"), QStringLiteral("9.9.9"));
            manifest.insert(QStringLiteral("force"), true);
        }
        publish(manifest);
        // The installer of another release, signed in its day, of the same size.
        const QByteArray served = tamper == QLatin1String("swapped")
                                      ? QByteArray("MZ-an-older-release")
                                      : release.installer;
        // Both are 19 bytes long, so a comparison of sizes could not tell the two installers
        // apart.
        QCOMPARE(served.size(), release.installer.size());
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(200, served, QStringLiteral("application/octet-stream")));

        UpdateHost host;
        if (offered) {
            QCoro::Task<> task = startUpdate(host);
            QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        } else {
            // An automatic check is enough here, because its errors are shown as well.
            QCoro::Task<> task = AppUpdateFlow::check(host.screen, false);
            QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
            QVERIFY(!child(&host.window, QStringLiteral("updateDialog")));
            // The signature is checked before anything is downloaded, so a refused release causes
            // no request for its installer.
            QVERIFY(m_server->requestsTo(QStringLiteral("/updates/setup.exe")).isEmpty());
        }
        const QStringList files =
            QDir(m_dir->path() + QStringLiteral("/updates")).entryList(QDir::Files);
        QCOMPARE(m_launches->started.size(), notice.isEmpty() ? 1 : 0);
        QCOMPARE(files.size(), notice.isEmpty() ? 1 : 0);
        if (!notice.isEmpty()) {
            QCOMPARE(shownNotice(&host.window), notice);
            QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));
        }
        // Neither a refusal nor a failed download may be stored as a decline, or the genuine 1.7.0
        // would no longer be offered automatically.
        QCOMPARE(dismissed(), QString());
    }

    // An installer cut off half way: nothing of it stays in the updates folder, the release is
    // not taken as declined, and the next automatic check offers it again, whose download then
    // completes.
    void aCutOffDownloadLeavesNothingAndIsOfferedAgain_data()
    {
        QTest::addColumn<bool>("withChecksum");
        QTest::newRow("without a checksum") << false;
        QTest::newRow("with a checksum") << true;
    }

    void aCutOffDownloadLeavesNothingAndIsOfferedAgain()
    {
        QFETCH(bool, withChecksum);
        QByteArray installer("MZ");
        installer += QByteArray(256 * 1024, 'i');
        QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("1.7.0")},
                             {QStringLiteral("windowsUrl"), QStringLiteral("setup.exe")}};
        // With a checksum the damage could be found by comparing; without one the broken transfer
        // itself has to be noticed.
        if (withChecksum) {
            manifest.insert(
                QStringLiteral("sha256"),
                QString::fromLatin1(
                    QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));
        }
        publish(manifest);
        const QString octets = QStringLiteral("application/octet-stream");
        // The connection ends after half of the 262146 bytes, that is after 131073.
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::cutOff(200, installer, installer.size() / 2, octets));
        const QDir updates(m_dir->path() + QStringLiteral("/updates"));
        // Hidden and system files are listed too, so a partial file under a temporary name would
        // also be found.
        const auto leftOver = [&updates]() {
            return updates.entryList(QDir::Files | QDir::Hidden | QDir::System);
        };

        UpdateHost host;
        QCoro::Task<> task = startUpdate(host);
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        QVERIFY(!host.isOpen(QStringLiteral("updateProgressDialog")));
        QVERIFY(!shownNotice(&host.window).isEmpty());
        QCOMPARE(shownNoticeKind(&host.window), QStringLiteral("error"));
        QCOMPARE(m_launches->started, QStringList());
        QCOMPARE(leftOver(), QStringList());
        QCOMPARE(dismissed(), QString());

        // Replaces the broken reply for the same path, so the second attempt gets the whole
        // installer.
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(200, installer, octets));
        // Not startUpdate(), which checks by hand: a manual check offers even a declined release
        // and so would not show that this one was left open.
        QCoro::Task<> next = AppUpdateFlow::check(host.screen, false);
        QTRY_VERIFY_WITH_TIMEOUT(host.isOpen(QStringLiteral("updateDialog")), kWaitMs);
        click(host, QStringLiteral("updateNowButton"));
        QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), kWaitMs);
        const QString saved = updates.filePath(QStringLiteral("torvane-1.7.0.exe"));
        QCOMPARE(m_launches->started, QStringList{saved});
        QCOMPARE(leftOver(), QStringList{QStringLiteral("torvane-1.7.0.exe")});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == installer);
    }

    void aScreenThatClosesStopsTheFlowQuietly()
    {
        publish(QStringLiteral("1.7.0"));
        auto host = std::make_unique<UpdateHost>();
        QCoro::Task<> task = AppUpdateFlow::check(host->screen, false);
        QTRY_VERIFY_WITH_TIMEOUT(host->isOpen(QStringLiteral("updateDialog")), kWaitMs);
        // Deletes the screen while the check waits for an answer. The window stays alive, so a
        // notice wrongly shown afterwards could still be found in it.
        delete host->screen;
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), kWaitMs);
        // The dialog may be deleted or merely closed; both count as gone.
        QVERIFY(!child(&host->window, QStringLiteral("updateDialog")) ||
                !host->isOpen(QStringLiteral("updateDialog")));
        QCOMPARE(shownNotice(&host->window), QString());
        QVERIFY(!AppUpdateFlow::isChecking());
    }
};

QTEST_MAIN(UpdateFlowTest)
#include "update_flow_test.moc"
