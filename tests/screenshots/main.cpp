// Takes pictures of the window's screens on the offscreen platform against a scripted loopback
// server, into one folder: torvane_screenshots [--size WxH] [--scale N] OUTPUT_DIR [SET...], every
// set when none is named; --list names the sets. --size takes every picture at that window size
// (in device-independent pixels), --scale draws at that device pixel ratio, so --size 1280x800
// --scale 2 gives pictures of 2560 × 1600 pixels. scripts/screenshots.sh builds and runs it.
#include "screenshots/shots.h"

#include "core/services/app_update_service.h"
#include "app/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct ShotSet
{
    const char *name;
    const char *what;
    void (*shoot)(Shots &);
};

// In this order whatever the command line says: the account set shoots the start-up failure,
// which needs the process-wide client not yet prepared.
const ShotSet kSets[] = {
    {"account", "start-up, login, API keys, notices", shootAccount},
    {"funding", "funding rates tab and funding history, against the sandbox", shootFunding},
    {"grid", "grid list, account sheet, detail views and forms of both exchanges", shootGrid},
    {"dca", "DCA list, account sheet, detail views and forms of both exchanges", shootDca},
    {"update", "update dialogs, download progress and the Me tab", shootUpdate},
    {"whaleoi-monitor", "Whale OI monitor: gainers, positions, no key, force-add",
     shootWhaleOIMonitor},
    {"whaleoi-settings", "Whale OI global settings with LiqFade off and on", shootWhaleOISettings},
    {"whaleoi-history", "Whale OI history with and without closed trades", shootWhaleOIHistory},
    {"whaleoi-charts", "Whale OI detail charts with a full day of bars and with too little",
     shootWhaleOICharts},
    {"whaleoi-detail", "Whale OI detail: LiqFade armed and triggered, no data", shootWhaleOIDetail},
    {"whaleoi-trading", "Whale OI trading panel, positions, results, dialogs and history sheet",
     shootWhaleOITrading},
};

int usage()
{
    std::fprintf(stderr, "usage: torvane_screenshots [--size WxH] [--scale N] OUTPUT_DIR [SET...]"
                         " | --list\n");
    return 2;
}

// "WxH" as a size, or an invalid size.
QSize parseSize(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split('x');
    bool wideOk = false;
    bool tallOk = false;
    const QSize size =
        parts.size() == 2 ? QSize(parts.at(0).toInt(&wideOk), parts.at(1).toInt(&tallOk)) : QSize();
    return wideOk && tallOk && !size.isEmpty() ? size : QSize();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && QByteArray(argv[1]) == "--list") {
        for (const ShotSet &set : kSets)
            std::printf("%-16s %s\n", set.name, set.what);
        return 0;
    }
    QSize windowSize;
    int first = 1;
    while (first + 1 < argc && argv[first][0] == '-') {
        const QByteArray option(argv[first]);
        const QByteArray value(argv[first + 1]);
        if (option == "--size") {
            windowSize = parseSize(value);
            if (!windowSize.isValid())
                return usage();
        } else if (option == "--scale") {
            bool ok = false;
            const double scale = value.toDouble(&ok);
            if (!ok || scale < 1 || scale > 4)
                return usage();
            // The offscreen platform has no per-screen ratio to set: Qt's own scaling gives its
            // windows a backing store of that many pixels per device-independent pixel.
            qputenv("QT_SCALE_FACTOR", value);
        } else {
            return usage();
        }
        first += 2;
    }
    if (argc <= first)
        return usage();
    QStringList wanted;
    for (int i = first + 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (std::none_of(std::begin(kSets), std::end(kSets),
                         [&name](const ShotSet &set) { return name == QLatin1String(set.name); })) {
            std::fprintf(stderr, "unknown set: %s\n", argv[i]);
            return usage();
        }
        wanted << name;
    }

    // A home of its own, whose documents folder has a file where the cookie folder would go: a
    // window that prepares the client itself meets the start-up failure.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QFile blocker(home.path() + QStringLiteral("/Documents/.cookies"));
    if (!blocker.open(QIODevice::WriteOnly))
        return 2;
    blocker.close();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::dark().apply(app);
    const QString outDir = QString::fromLocal8Bit(argv[first]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot make %s\n", argv[first]);
        return 2;
    }

    GridServer grid;
    TestServer &server = grid.server;
    // The window checks for updates when it opens: the server publishes the running release, so
    // that check finds nothing, whatever listens on the built-in update server's port.
    AppUpdateConfig updates = AppUpdateConfig::fromBuild();
    updates.baseUrl = QUrl(server.baseUrl().toString() + QStringLiteral("/updates/"));
    updates.updatesDir = home.path() + QStringLiteral("/updates");
    updates.settingsFile = home.path() + QStringLiteral("/prefs.ini");
    AppUpdateService::configureInstance(updates);
    server.on(QStringLiteral("GET"), QStringLiteral("/updates/update.json"),
              CannedReply::json(
                  200, QJsonObject{{QStringLiteral("version"), updates.running.version},
                                   {QStringLiteral("buildNumber"), updates.running.buildNumber}}));

    Shots shots(outDir, grid, windowSize);
    for (const ShotSet &set : kSets) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(set.name)))
            continue;
        shots.beginSet(QLatin1String(set.name));
        set.shoot(shots);
    }
    return shots.failures() == 0 ? 0 : 1;
}
