// The trading pieces of a Whale OI strategy's detail screen: the one-click panel that opens a
// long or short at market price, and the section with the strategy's results, its open
// positions with their close actions, and the sheet of its closed positions.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_detail.h"
#include "core/services/bn_api.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class ApiClient;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Spinner;

// What the pieces share with the screen that hosts them.
struct WhaleOITradingContext
{
    ApiKey key;          // the Binance key the strategy runs under
    QString strategyKey; // sent with every request
    ApiClient *client;
    std::function<void()> reload; // starts the screen's reload without waiting for it
    // The line the open and close confirmations add while the screen's figures are stale
    // ("数据已过期，最后更新 …"); empty while they are fresh.
    std::function<QString()> staleNotice = {};
    // Whether the screen the pieces sit on is still shown: a screen that has closed keeps its
    // pieces alive until it goes, and an open confirmed meanwhile must not be sent. Absent counts
    // as shown.
    std::function<bool()> screenShown = {};
};

class WhaleOITradingPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOITradingPanel)

public:
    // Object names: "tradingPanel", "openLongButton", "openShortButton" and their spinners
    // "openLongSpinner", "openShortSpinner".
    explicit WhaleOITradingPanel(WhaleOITradingContext context, QWidget *parent = nullptr);

    // Whether an open is under way: from its confirmation until its reply has been handled.
    [[nodiscard]] bool isOpening() const { return m_opening; }

    // Confirms and sends a one-click open; `side` is "long" or "short". Does nothing while
    // another open is under way.
    QCoro::Task<> handleOpen(QString side);

private:
    void setOpening(bool opening);

    WhaleOITradingContext m_context;
    BnApi m_api;
    bool m_opening = false;
    QPushButton *m_long;
    QPushButton *m_short;
    Spinner *m_longSpinner;
    Spinner *m_shortSpinner;
};

class WhaleOIPositionsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIPositionsSection)

public:
    // Object names: "resultsCard" (with "resultsPnl", "resultsWinRate", "historyLink") and
    // "positionsCard" (with "positionsEmpty" and one "positionBlock" per listed position).
    explicit WhaleOIPositionsSection(WhaleOITradingContext context, QWidget *parent = nullptr);
    ~WhaleOIPositionsSection() override;

    // Shows a new payload on the widgets already there: blocks of positions still listed are
    // kept, new ones added, the others removed.
    void setDetail(const WhaleOIDetail &detail);

    // The blocks shown, in the order of the payload.
    [[nodiscard]] QList<QWidget *> positionBlocks() const;
    // Whether a close of `orderId` is under way.
    [[nodiscard]] bool isClosing(qint64 orderId) const { return m_closing.contains(orderId); }

    // Confirms and sends the close of one position; does nothing while its close is under way.
    QCoro::Task<> closePosition(qint64 orderId);
    // The sheet of closed positions, last first, as they are now; later payloads do not
    // change it.
    QCoro::Task<> showHistoryModal(QList<WhaleOIClosedPosition> history);

private:
    class PositionBlock;

    void showResults();
    void showPositions();
    void setClosing(qint64 orderId, bool closing);

    WhaleOITradingContext m_context;
    BnApi m_api;
    WhaleOIDetail m_detail;
    QSet<qint64> m_closing;

    QWidget *m_resultsCard;
    QLabel *m_pnl;
    QLabel *m_winRate;
    QPushButton *m_historyLink;
    QLabel *m_empty;
    QVBoxLayout *m_blocks;
    QHash<QString, PositionBlock *> m_blockByKey;
    QList<PositionBlock *> m_order;
};
