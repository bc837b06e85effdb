// The Whale OI trading pieces as the detail screen stacks them, against the scripted loopback
// server: one open long and one opening short with the results and their history link, an open
// and a close under way, the three confirmation dialogs, the history sheet, and no positions.
#include "screenshots/shots.h"

#include "app/whaleoi/whaleoi_trading.h"

#include <QPushButton>
#include <QScrollArea>

#include <future>

namespace {

// Puts the trading panel and the positions section into a bare window, feeds the section its data
// directly, and drives both through their dialogs and requests. The replies for opening a long and
// closing a position are held back by one shared future, so the in-between states last until the
// shots are taken. The order matters: the open and then the close are started while held, one
// release lets both finish, and only then are the history sheet and the view without positions
// shown. That last payload drops the positions but keeps the stats and the twelve past trades.
QJsonObject tradingPayload(bool withPositions)
{
    QJsonArray positions;
    if (withPositions) {
        positions = QJsonArray{
            QJsonObject{{QStringLiteral("orderId"), 1001},
                        {QStringLiteral("side"), QStringLiteral("BUY")},
                        {QStringLiteral("qty"), 12},
                        {QStringLiteral("status"), QStringLiteral("open")},
                        {QStringLiteral("entryPrice"), 2.0315},
                        {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T01:05:00Z")}},
            QJsonObject{{QStringLiteral("orderId"), 1002},
                        {QStringLiteral("side"), QStringLiteral("SELL")},
                        {QStringLiteral("qty"), 0.5},
                        {QStringLiteral("status"), QStringLiteral("opening")},
                        {QStringLiteral("entryPrice"), 2.0811},
                        {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T02:40:00Z")}}};
    }
    QJsonArray history;
    const char *results[] = {"tp", "sl", "manual", "trailing"};
    // Results cycle through the four names, every third trade from the first is a short, and even
    // rows gain while odd ones lose: row 0 makes 1.42, row 1 loses 0.97 and row 11 loses 1.97.
    // Hold times grow from 12m to 89m.
    for (int i = 0; i < 12; ++i) {
        history.append(QJsonObject{
            {QStringLiteral("side"), i % 3 ? QStringLiteral("BUY") : QStringLiteral("SELL")},
            {QStringLiteral("qty"), 5 + i},
            {QStringLiteral("result"), QString::fromLatin1(results[i % 4])},
            {QStringLiteral("entryPrice"), 1.9 + i * 0.01},
            {QStringLiteral("closePrice"), 1.95 + (i % 2 ? -0.04 : 0.03)},
            {QStringLiteral("holdTime"), QStringLiteral("%1m").arg(12 + 7 * i)},
            {QStringLiteral("pnlUsdt"), i % 2 ? -0.87 - i * 0.1 : 1.42 + i * 0.2}});
    }
    return QJsonObject{{QStringLiteral("current"), QJsonObject{{QStringLiteral("close"), 2.0517}}},
                       {QStringLiteral("positions"), positions},
                       {QStringLiteral("stats"), QJsonObject{{QStringLiteral("winCount"), 7},
                                                             {QStringLiteral("lossCount"), 5},
                                                             {QStringLiteral("totalTrades"), 12},
                                                             {QStringLiteral("totalPnl"), 8.6421}}},
                       {QStringLiteral("history"), history}};
}

} // namespace

void shootWhaleOITrading(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    // Each handler below keeps its own copy of the shared future, so it stays valid on the server
    // after this function returns, and a single set_value() frees every reply that waits on it.
    std::promise<void> release;
    const std::shared_future<void> held = release.get_future().share();
    for (const char *path : {"/bnbot/v1/whaleoi/open_long", "/bnbot/v1/whaleoi/close_position"}) {
        grid.onBot(QString::fromLatin1(path), [held](const QString &, const QJsonObject &) {
            CannedReply reply = CannedReply::json(200, okReply());
            reply.heldUntil = held;
            return reply;
        });
    }

    TestWindow w;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Both widgets get the same key, strategy and client. The final callback is empty, so nothing
    // is reloaded after an order; the section changes only through setDetail().
    const WhaleOITradingContext context{
        gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")),
        QStringLiteral("wk-WIFUSDT"), &ApiClient::shared(), []() {
        }};
    auto *panel = new WhaleOITradingPanel(context);
    auto *section = new WhaleOIPositionsSection(context);
    // The widgets are created without a parent; adding them to the layouts makes them children of
    // body, and body a child of the window's root, which then owns them.
    column->addWidget(panel);
    column->addWidget(section);
    column->addStretch(1);
    auto *rootColumn = new QVBoxLayout(w.root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->addWidget(body);
    section->setDetail(WhaleOIDetail::fromJson(tradingPayload(true)));
    w.show();
    shots.save(w.window, QStringLiteral("positions"));

    // Finds a visible widget by name, or returns null. The visibility test matters because a
    // hidden widget of the same name may still be in the window.
    const auto overlay = [&w](const char *name) -> QWidget * {
        for (QWidget *shown : w.window.findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    };
    // Taps only if the dialog has appeared, so a timeout does not lead to a search inside a null
    // widget. It returns once the dialog has gone, so the next wait cannot mistake the old dialog
    // for a new one.
    const auto answer = [&](bool yes) {
        if (shots.waitUntil([&]() { return overlay("confirmDialog") != nullptr; }))
            tap(child(overlay("confirmDialog"),
                      yes ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel")));
        shots.waitUntil([&]() { return overlay("confirmDialog") == nullptr; });
    };

    tap(child(panel, QStringLiteral("openShortButton")));
    shots.waitUntil([&]() { return overlay("confirmDialog") != nullptr; });
    shots.save(w.window, QStringLiteral("confirm-short"));
    // The short is declined, so this step is only about its dialog; no held reply is set up for
    // opening a short.
    answer(false);

    tap(child(panel, QStringLiteral("openLongButton")));
    shots.waitUntil([&]() { return overlay("confirmDialog") != nullptr; });
    shots.save(w.window, QStringLiteral("confirm-long"));
    answer(true);
    // The reply to the confirmed order is still held, so the panel stays in this state for as long
    // as the shot needs.
    shots.waitUntil([panel]() { return panel->isOpening(); });
    shots.save(w.window, QStringLiteral("opening"));

    // The first block is the open long with order id 1001, the id the waits below ask about. The
    // open request is still pending at this point.
    tap(child(section->positionBlocks().at(0), QStringLiteral("closeButton")));
    shots.waitUntil([&]() { return overlay("confirmDialog") != nullptr; });
    shots.save(w.window, QStringLiteral("confirm-close"));
    answer(true);
    shots.waitUntil([section]() { return section->isClosing(1001); });
    shots.save(w.window, QStringLiteral("closing"));
    release.set_value();
    // Both requests were waiting on the same future, so both have to finish before going on.
    shots.waitUntil([&]() { return !panel->isOpening() && !section->isClosing(1001); });
    // A notice left by the finished orders would otherwise show up in the history sheet's shot.
    shots.waitUntil([&w]() { return w.notices->currentNotice() == nullptr; }); // notices gone

    tap(child(section, QStringLiteral("historyLink")));
    shots.waitUntil([&]() { return overlay("draggableSheet") != nullptr; });
    shots.save(w.window, QStringLiteral("history-sheet"));
    // The sheet is looked up again and checked, since the wait above may have ended without one.
    if (QWidget *sheet = overlay("draggableSheet"))
        QTest::keyClick(sheet, Qt::Key_Escape);
    shots.waitUntil([&]() { return overlay("draggableSheet") == nullptr; });

    // The same section is given new data, so this shot also shows it dropping the blocks it had.
    section->setDetail(WhaleOIDetail::fromJson(tradingPayload(false)));
    shots.save(w.window, QStringLiteral("no-positions"));
}
