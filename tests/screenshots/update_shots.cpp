// The update flow's dialogs (a release offered, a forced one), the download under way and the Me
// tab with its version panel, each in a window of phone size.
#include "screenshots/shots.h"
#include "support/update_support.h"

#include "app/account/me_page.h"
#include "app/update/app_update_flow.h"
#include "app/utils/app_scope.h"
#include "app/widgets/elided_label.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Scripts the manifest path again with a new answer, so it has to be called before the check that
// is meant to read it.
void publish(TestServer &server, const QJsonObject &manifest)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/updates/update.json"),
              CannedReply::json(200, manifest));
}

QJsonObject release(const QString &version, qint64 build = 0, bool force = false)
{
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("buildNumber"), build},
                       {QStringLiteral("force"), force}};
}

// Runs a check in `host` and, once its dialog is open, takes its picture and closes it.
void shootDialog(Shots &shots, const QString &name, bool manual)
{
    UpdateHost host;
    // The check starts at once and goes on whenever the event loop runs; the task is kept to tell
    // when it has ended.
    QCoro::Task<> task = AppUpdateFlow::check(host.screen, manual);
    if (!shots.waitUntil([&host]() { return host.isOpen(QStringLiteral("updateDialog")); }))
        return;
    shots.save(host.window, name);
    // A forced update cannot be put off: only its screen going away ends it.
    if (auto *later = child<QPushButton>(&host.window, QStringLiteral("updateLaterButton")))
        QTest::mouseClick(later, Qt::LeftButton);
    else
        delete std::exchange(host.screen, nullptr);
    // The flow has to end before the host is destroyed at the end of this function, whether the
    // button or the deleted screen ended it.
    shots.waitUntil([&task]() { return task.isReady(); });
}

} // namespace

void shootUpdate(Shots &shots)
{
    TestServer &server = shots.server();
    shots.useSharedClient();
    QTemporaryDir dir;
    auto launches = std::make_shared<LaunchRecord>();
    // The update service is shared by the whole process. Its configuration is kept here and put
    // back at the end, so that windows opened by later sets again find the running release and no
    // update dialog.
    const AppUpdateConfig previous = AppUpdateService::instance().config();
    AppUpdateService::configureInstance(updateConfig(server.baseUrl(), dir, launches));
    // An exit asked for by the flow does nothing, so the program lives on to take the remaining
    // pictures.
    AppUpdateFlow::setExitHandler([](int) {});

    publish(server, release(QStringLiteral("v1.7.0"), 43));
    shootDialog(shots, QStringLiteral("dialog"), false);
    publish(server, release(QStringLiteral("1.7.0"), 0, true));
    shootDialog(shots, QStringLiteral("dialog-forced"), true);

    {
        // This server sends only what it is told to, step by step, so the download can be held
        // part-way for its picture.
        StepServer download;
        QJsonObject manifest = release(QStringLiteral("1.7.0"));
        manifest.insert(QStringLiteral("windowsUrl"),
                        download.url(QStringLiteral("/Torvane-windows-1.7.0.exe")).toString());
        publish(server, manifest);
        UpdateHost host;
        QCoro::Task<> task = AppUpdateFlow::check(host.screen, true);
        shots.waitUntil([&host]() { return host.isOpen(QStringLiteral("updateDialog")); });
        if (auto *now = child<QPushButton>(&host.window, QStringLiteral("updateNowButton")))
            QTest::mouseClick(now, Qt::LeftButton);
        // The headers can be sent only once the flow has asked for the file.
        shots.waitUntil([&download]() { return download.hasRequest(); });
        const QByteArray body(1000, 'i');
        download.sendHeaders(body.size());
        // 456 of 1000 bytes is 45.6%, shown rounded as "46%". Nothing more is sent until the
        // picture is taken, so the progress stands still.
        download.send(body.left(456));
        auto *status = child<QLabel>(&host.window, QStringLiteral("updateProgressText"));
        shots.waitUntil([status]() { return status && status->text() == QStringLiteral("46%"); });
        shots.save(host.window, QStringLiteral("progress"));
        // The remaining 544 bytes let the download complete and the task end while the host and
        // the server still exist.
        download.send(body.mid(456));
        download.finish();
        shots.waitUntil([&task]() { return task.isReady(); });
    }

    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
              CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 42},
                                                 {QStringLiteral("username"), "alice"}}));
    // Replaces the manifest whose download address belonged to the server that went away with the
    // block above.
    publish(server, release(QStringLiteral("v1.7.0"), 43));
    {
        UpdateHost host;
        new AppScope(&host.window);
        // The page takes the place of the host's own screen, and the pointer is set to it so that
        // the host does not keep the address of a deleted one.
        delete host.screen;
        auto *page = new MePage(&host.window);
        host.screen = page;
        // In a layout, so that the page follows the window to any size it is pictured at.
        auto *column = new QVBoxLayout(&host.window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        page->show();
        auto *name = child<ElidedLabel>(page, QStringLiteral("profileName"));
        // The version and the name come from two separate requests, so both are waited for. A
        // missing name label keeps the condition false until the wait times out and counts a
        // failure.
        shots.waitUntil([page, name]() {
            return page->serverVersionText() != QStringLiteral("...") && name &&
                   name->text() == QStringLiteral("alice");
        });
        shots.save(host.window, QStringLiteral("me-tab"));
    }
    AppUpdateService::configureInstance(previous);
}
