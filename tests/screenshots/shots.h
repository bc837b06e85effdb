// The screenshot program's shared state: the folder the pictures go to, the one loopback server
// every set of screens scripts (the process-wide client can point at one server only; it signs
// like the account service, for the grid screens), and the failures met on the way.
#pragma once

#include "support/grid_support.h"
#include "support/test_server.h"
#include "support/window.h"

#include "app/home/home_page.h"
#include "app/torvane_app.h"

#include <QString>

class Shots final
{
public:
    // `windowSize`: when valid, every picture is taken of its window at this size, whatever size
    // the set gave it (the sizes check of the window, from a phone to a large screen).
    Shots(QString outDir, GridServer &server, QSize windowSize = {})
        : m_outDir(std::move(outDir))
        , m_server(server)
        , m_windowSize(windowSize)
    {}

    // Starts a set: its pictures are named "<set>-<number>-<name>.png", numbered from 01.
    void beginSet(const QString &set)
    {
        m_set = set;
        m_number = 0;
    }

    [[nodiscard]] GridServer &grid() const { return m_server; }
    [[nodiscard]] TestServer &server() const { return m_server.server; }

    // Points the process-wide client at the server; the first set to do so fixes it for all.
    void useSharedClient() const { initSharedClient(m_server.server.baseUrl(), m_server.cookies); }

    // Lets the window settle for `settleMs`, then saves a picture of it.
    void save(QWidget &window, const QString &name, int settleMs = 400);
    // The same with the pop-ups open over the window (drop-down lists, menus), which are windows
    // of their own that a picture of the window leaves out.
    void saveWithPopups(QWidget &window, const QString &name, int settleMs = 400);
    // The same for a window as tall as its content: only the width follows the size asked for.
    void saveWholeHeight(QWidget &window, const QString &name, int settleMs = 400);

    // Waits until `done` holds; counts a failure when it does not within kWaitMs.
    template <typename Done> bool waitUntil(Done done)
    {
        if (QTest::qWaitFor(done, kWaitMs))
            return true;
        fail(QStringLiteral("a wait before picture %1 of %2 timed out")
                 .arg(m_number + 1)
                 .arg(m_set));
        return false;
    }

    // Waits until `navigator` is back at its root and the screens it closed are deleted.
    bool waitForRoot(const Navigator &navigator);

    void fail(const QString &what);
    [[nodiscard]] int failures() const { return m_failures; }

private:
    // Brings the window to the size asked for on the command line, if any, and lets it settle.
    void settle(QWidget &window, int settleMs, bool wholeHeight = false);
    void write(const QPixmap &picture, const QString &name);

    QString m_outDir;
    GridServer &m_server;
    QString m_set;
    QSize m_windowSize;
    int m_number = 0;
    int m_failures = 0;
};

// The screen the window's session gate shows, when it is a `T` (the login screen, the tabs).
template <typename T> T *gateContent(const TorvaneApp &app)
{
    auto *gate = app.findChild<AuthGate *>();
    return gate ? qobject_cast<T *>(gate->content()) : nullptr;
}

// The sets of screens, each shooting its pictures through `shots`.
void shootAccount(Shots &shots);
void shootDca(Shots &shots);
void shootFunding(Shots &shots);
void shootGrid(Shots &shots);
void shootUpdate(Shots &shots);
void shootWhaleOIMonitor(Shots &shots);
void shootWhaleOISettings(Shots &shots);
void shootWhaleOIHistory(Shots &shots);
void shootWhaleOICharts(Shots &shots);
void shootWhaleOIDetail(Shots &shots);
void shootWhaleOITrading(Shots &shots);
