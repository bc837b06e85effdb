/*
 * Builds the two trading pieces of a strategy's detail: a panel that opens a long or short
 * position at market price, and a section that shows results, current positions and the
 * closed-position history. Both take a WhaleOITradingContext, which supplies the client, the key,
 * the strategy key and optional callbacks for reloading, for a stale-data note and, in the panel,
 * for whether the screen is still shown. Data enters the section through setDetail(), which stores
 * the payload and redraws from it. Orders leave through coroutines that ask for confirmation, mark
 * themselves busy, send the request, report the outcome and clear the mark. Since the widget may
 * be destroyed during a wait, they test a QPointer before touching it again.
 */
#include "app/whaleoi/whaleoi_trading.h"

#include "core/utils/api_feedback.h"
#include "core/utils/number_text.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/theme/whaleoi_style.h"
#include "app/utils/notices.h"
#include "app/whaleoi/whaleoi_closed_list.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/draggable_sheet.h"
#include "app/widgets/spinner.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const WhaleOIStyle::Trading &look()
{
    return WhaleOIStyle::get().trading;
}

// The colour goes into the palette's WindowText role, the one setColour() later reads and
// replaces, so both must keep to the same role. An empty `name` leaves the object unnamed. The
// label has no parent yet: the caller must put it into a layout.
TextLabel *label(const QString &text, const QFont &font, const QColor &colour,
                 const QString &name = {})
{
    auto *shown = new TextLabel(text);
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    if (!name.isEmpty())
        shown->setObjectName(name);
    return shown;
}

// Setting a palette causes a change event and a repaint even when the colour is the same. The
// section redraws its blocks on every payload, so an unchanged colour returns early here.
void setColour(QLabel *shown, const QColor &colour)
{
    if (shown->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
}

// Same economy as setColour(): unchanged text leaves the label's layout and painting alone.
void setText(QLabel *shown, const QString &text)
{
    if (shown->text() != text)
        shown->setText(text);
}

// A card of the trading pieces: its fill, hairline frame and corners, and room inside.
QWidget *card(const QString &name, QVBoxLayout *&column)
{
    // `column` is an output: whatever it held is replaced by the new box's layout, which the
    // caller then fills. The box itself is returned without a parent and belongs to whoever adds
    // it to a layout.
    const auto &t = look();
    auto *box = new QWidget;
    box->setObjectName(name);
    // Asks the widget to paint the background its style sheet describes.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(cardSheet(name, t.card));
    column = new QVBoxLayout(box);
    column->setContentsMargins(t.cardPadding, t.cardPadding, t.cardPadding, t.cardPadding);
    column->setSpacing(t.rowGap);
    return box;
}

// An open button: its label, or a spinner in its place while an open is under way.
QPushButton *openButton(const QString &text, const ButtonStyle &style, const QString &name,
                        Spinner *&spinner)
{
    const auto &t = look();
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primaryButtonSheet(style));
    // A fixed height keeps the button from shrinking when setOpening() empties its text.
    button->setFixedHeight(style.height);
    // The spinner lies in a layout inside the button, while the button paints its own text. The
    // two would overlap in the middle, so the text has to be cleared whenever the spinner shows.
    auto *middle = new QHBoxLayout(button);
    middle->setContentsMargins(0, 0, 0, 0);
    spinner = new Spinner(t.openSpinnerPx);
    // Drops the last six characters, so `name` must end in "Button": "openLongButton" becomes
    // "openLong" and then "openLongSpinner".
    spinner->setObjectName(name.chopped(6) + QStringLiteral("Spinner"));
    spinner->setColour(t.openSpinner);
    spinner->hide();
    middle->addWidget(spinner, 0, Qt::AlignCenter);
    return button;
}

} // namespace

// ---- The one-click panel ----

WhaleOITradingPanel::WhaleOITradingPanel(WhaleOITradingContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_api(*m_context.client)
{
    // The API wrapper is built from m_context because the `context` argument has already been
    // moved from. The client pointer is dereferenced there, so it must not be null.
    const auto &t = look();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(card(QStringLiteral("tradingPanel"), column));

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(label(QStringLiteral("⚡ "), t.boltFont, t.text));
    header->addWidget(
        label(QStringLiteral("闪电开仓"), t.panelTitleFont, t.text, QStringLiteral("panelTitle")));
    header->addStretch(1);
    header->addWidget(label(QStringLiteral("复用全局参数配置"), t.panelNoteFont, t.dim,
                            QStringLiteral("panelNote")));
    column->addLayout(header);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(t.buttonGap);
    m_long = openButton(QStringLiteral("一键做多"), t.longButton, QStringLiteral("openLongButton"),
                        m_longSpinner);
    m_short = openButton(QStringLiteral("一键做空"), t.shortButton,
                         QStringLiteral("openShortButton"), m_shortSpinner);
    // Equal stretch gives both buttons half the row each, whatever their texts, so the widths hold
    // while the texts are cleared.
    buttons->addWidget(m_long, 1);
    buttons->addWidget(m_short, 1);
    column->addLayout(buttons);
    connect(m_long, &QPushButton::clicked, this, [this]() { handleOpen(QStringLiteral("long")); });
    connect(m_short, &QPushButton::clicked, this,
            [this]() { handleOpen(QStringLiteral("short")); });
}

// One flag covers both directions: while either open is under way both buttons are disabled and
// both show a spinner. The texts restored here must match those given to openButton() in the
// constructor.
void WhaleOITradingPanel::setOpening(bool opening)
{
    m_opening = opening;
    m_long->setEnabled(!opening);
    m_short->setEnabled(!opening);
    m_long->setText(opening ? QString() : QStringLiteral("一键做多"));
    m_short->setText(opening ? QString() : QStringLiteral("一键做空"));
    m_longSpinner->setVisible(opening);
    m_shortSpinner->setVisible(opening);
}

// Runs from the click to the server's answer. `side` is taken by value because the coroutine
// outlives the click handler's temporary string. Anything other than "long" is handled as a short.
QCoro::Task<> WhaleOITradingPanel::handleOpen(QString side)
{
    // Becomes null when the panel is destroyed. After each co_await it must be tested before any
    // member is used.
    QPointer self(this);
    // Refuses a press during a running open. m_opening is still false while the question is on
    // screen, which is why it is tested again after the answer.
    if (m_opening)
        co_return;
    const auto &t = look();
    const bool isLong = side == QLatin1String("long");
    const QString word = isLong ? QStringLiteral("多") : QStringLiteral("空");
    const bool yes = co_await confirmAction(
        this, ConfirmRequest{.title = QStringLiteral("确认开仓"),
                             .text = QStringLiteral("确定要以市价一键开") + word +
                                     QStringLiteral("吗？\n将按全局设置投入金额并设置跟踪止损。"),
                             .cancelLabel = QStringLiteral("取消"),
                             .confirmLabel = QStringLiteral("确定"),
                             .destructive = !isLong,
                             .confirmColour = isLong ? t.profit : t.loss,
                             .note = m_context.staleNotice ? m_context.staleNotice() : QString()});
    // Only one open at a time, even when two confirmations were answered; nothing for a screen
    // that closed while the question was open.
    if (!self || !yes || m_opening || (m_context.screenShown && !m_context.screenShown()))
        co_return;
    // No co_await lies between the test above and this call, so a second confirmed question finds
    // the flag set and stops there.
    setOpening(true);
    const QString fallback = QStringLiteral("开仓失败");
    try {
        const QJsonObject reply =
            co_await (isLong ? m_api.openWhaleOILong(m_context.key.id, m_context.strategyKey)
                             : m_api.openWhaleOIShort(m_context.key.id, m_context.strategyKey));
        if (self) {
            if (isApiSuccess(reply)) {
                showSuccessNotice(this,
                                  QStringLiteral("一键做") + word + QStringLiteral("请求已发送"));
                // The reload is started, not awaited, so the buttons come back without waiting for
                // fresh data.
                if (m_context.reload)
                    m_context.reload();
            } else {
                showErrorNotice(this, apiErrorMessage(reply, fallback));
            }
        }
    } catch (...) {
        // Network and parsing failures that arrive as exceptions end as a notice, like a refusal
        // by the server, and fall through to the reset below.
        const QString message = exceptionMessage(std::current_exception(), fallback);
        if (self)
            showErrorNotice(this, message);
    }
    // Reached after success, refusal and exception alike. Without it the buttons would stay
    // disabled after a failed open.
    if (self)
        setOpening(false);
}

// ---- The positions section ----

// One listed position: side and size, the close chip or its spinner, the status chip, the entry
// price and floating result, and the opening time.
class WhaleOIPositionsSection::PositionBlock final : public QWidget
{
public:
    explicit PositionBlock(std::function<void(qint64)> onClose)
        : m_onClose(std::move(onClose))
    {
        const auto &t = look();
        setObjectName(QStringLiteral("positionBlock"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);

        auto *first = new QHBoxLayout;
        first->setSpacing(6);
        m_side = label({}, t.sideFont, t.profit, QStringLiteral("positionSide"));
        m_qty = label({}, t.qtyFont, t.muted, QStringLiteral("positionQty"));
        m_close = new QPushButton(QStringLiteral("平仓"));
        m_close->setObjectName(QStringLiteral("closeButton"));
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setFont(t.chipFont);
        m_closeSpinner = new Spinner(t.closeSpinnerPx);
        m_closeSpinner->setObjectName(QStringLiteral("closeSpinner"));
        m_closeSpinner->setColour(t.loss);
        m_status = label({}, t.chipFont, t.statusText, QStringLiteral("positionStatus"));
        first->addWidget(m_side);
        first->addWidget(m_qty);
        first->addStretch(1);
        first->addWidget(m_close, 0, Qt::AlignVCenter);
        first->addWidget(m_closeSpinner, 0, Qt::AlignVCenter);
        first->addWidget(m_status, 0, Qt::AlignVCenter);
        column->addLayout(first);

        auto *second = new QHBoxLayout;
        m_entry = label({}, t.rowFont, t.muted, QStringLiteral("positionEntry"));
        m_pnl = label({}, t.rowStrongFont, t.profit, QStringLiteral("positionPnl"));
        second->addWidget(m_entry);
        second->addStretch(1);
        second->addWidget(m_pnl);
        column->addLayout(second);

        m_time = label({}, t.timeFont, t.dim, QStringLiteral("positionTime"));
        column->addWidget(m_time);

        // Reads m_position at the moment of the click, so a reused block closes the position it
        // shows now. The dereference relies on canClose() being true only for a position that has
        // an order id.
        connect(m_close, &QPushButton::clicked, this, [this]() {
            if (m_position.canClose())
                m_onClose(*m_position.orderId);
        });
    }

    // Fills the block from a position and can be called any number of times on the same block. It
    // hides QWidget::show() for this class, so callers make a block visible with setVisible(true).
    void show(const WhaleOIPosition &position, double markPrice, bool closing)
    {
        const auto &t = look();
        m_position = position;
        setText(m_side, position.side);
        setColour(m_side, position.isLong() ? t.profit : t.loss);
        // A size of zero or less hides the label; its old text stays but is not seen.
        m_qty->setVisible(position.qty > 0);
        if (position.qty > 0)
            setText(m_qty,
                    QStringLiteral(" ") + shortestDecimal(position.qty) + QStringLiteral(" 张"));
        // Chip and spinner exclude each other: a closable position shows the chip, or the spinner
        // while its close is under way, and a position that can't be closed shows neither.
        const bool closable = position.canClose();
        m_close->setVisible(closable && !closing);
        m_closeSpinner->setVisible(closable && closing);
        setText(m_status, position.status);
        setText(m_entry, QStringLiteral("入场: ") + whaleoi::fmtPriceBySize(position.entryPrice));
        const double pnl = position.unrealisedPnl(markPrice);
        setText(m_pnl, QStringLiteral("浮动盈亏: ") + whaleoi::signedUsdt(pnl));
        // Exactly zero counts as profit for the colour; only a loss turns it.
        setColour(m_pnl, pnl < 0 ? t.loss : t.profit);
        m_time->setVisible(position.entryTime.has_value());
        if (position.entryTime)
            setText(m_time,
                    QStringLiteral("开仓时间: ") +
                        position.entryTime->toLocalTime().toString(QStringLiteral("M/d HH:mm")));
    }

private:
    std::function<void(qint64)> m_onClose;
    // Copy of the position last shown, kept for the click handler.
    WhaleOIPosition m_position;
    QLabel *m_side;
    QLabel *m_qty;
    QPushButton *m_close;
    Spinner *m_closeSpinner;
    QLabel *m_status;
    QLabel *m_entry;
    QLabel *m_pnl;
    QLabel *m_time;
};

WhaleOIPositionsSection::WhaleOIPositionsSection(WhaleOITradingContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_api(*m_context.client)
    , m_blocks(new QVBoxLayout)
{
    const auto &t = look();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(t.cardGap);

    QVBoxLayout *results = nullptr;
    m_resultsCard = card(QStringLiteral("resultsCard"), results);
    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("策略表现"), t.resultsTitleFont, t.muted,
                            QStringLiteral("resultsTitle")));
    header->addStretch(1);
    m_historyLink = new QPushButton;
    m_historyLink->setObjectName(QStringLiteral("historyLink"));
    m_historyLink->setCursor(Qt::PointingHandCursor);
    m_historyLink->setFont(t.linkFont);
    m_historyLink->setIcon(makeIcon(IconGlyph::ChevronRight, t.muted, t.chevronPx));
    m_historyLink->setIconSize(QSize(t.chevronPx, t.chevronPx));
    // The chevron follows the text.
    m_historyLink->setLayoutDirection(Qt::RightToLeft);
    m_historyLink->setStyleSheet(
        tagButtonSheet(t.muted, t.linkFill, Qt::transparent, t.linkRadius, TextRole::caption));
    header->addWidget(m_historyLink);
    results->addLayout(header);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(0);
    figures->addWidget(label(QStringLiteral("总盈亏: "), t.rowFont, t.text));
    m_pnl = label({}, t.rowStrongFont, t.profit, QStringLiteral("resultsPnl"));
    figures->addWidget(m_pnl);
    figures->addStretch(1);
    m_winRate = label({}, t.rowFont, t.text, QStringLiteral("resultsWinRate"));
    figures->addWidget(m_winRate);
    results->addLayout(figures);
    outer->addWidget(m_resultsCard);
    // Hidden until a payload brings statistics worth showing; showResults() decides on each one.
    m_resultsCard->hide();

    QVBoxLayout *positions = nullptr;
    QWidget *positionsCard = card(QStringLiteral("positionsCard"), positions);
    // The chips of every block, styled once here rather than on each of them.
    positionsCard->setStyleSheet(
        positionsCard->styleSheet() +
        tagButtonSheet(t.closeText, t.closeFill, t.closeBorder, t.closeRadius, TextRole::micro,
                       QStringLiteral("QPushButton#closeButton")) +
        tagSheetFor(QStringLiteral("QLabel#positionStatus"), t.statusText));
    outer->addWidget(positionsCard);
    positions->addWidget(label(QStringLiteral("当前持仓/订单"), t.positionsTitleFont, t.text,
                               QStringLiteral("positionsTitle")));
    m_empty =
        label(QStringLiteral("暂无持仓"), t.emptyFont, t.dim, QStringLiteral("positionsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    positions->addWidget(m_empty);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(t.blockGap);
    // m_blocks was created without a parent; adding it here hands it to the card, and blocks
    // inserted later become the card's children.
    positions->addLayout(m_blocks);

    // The history is read at the click and copied into the coroutine, so a payload that arrives
    // while the sheet is open does not change its list.
    connect(m_historyLink, &QPushButton::clicked, this,
            [this]() { showHistoryModal(m_detail.history); });
}

WhaleOIPositionsSection::~WhaleOIPositionsSection() = default;

// The payload must be stored first, because both functions read m_detail rather than an argument.
// It replaces the former payload as a whole.
void WhaleOIPositionsSection::setDetail(const WhaleOIDetail &detail)
{
    m_detail = detail;
    showResults();
    showPositions();
}

QList<QWidget *> WhaleOIPositionsSection::positionBlocks() const
{
    // Converts each block to a plain QWidget pointer, in display order. The conversion needs the
    // full definition of PositionBlock, which stands in this file.
    return {m_order.cbegin(), m_order.cend()};
}

void WhaleOIPositionsSection::showResults()
{
    const auto &t = look();
    // Statistics may be absent, or present but not meant to be shown. Either way the card is
    // hidden and its labels keep their old texts.
    const bool shown = m_detail.stats && m_detail.stats->isShown();
    m_resultsCard->setVisible(shown);
    if (!shown)
        return;
    const WhaleOIResults &stats = *m_detail.stats;
    m_historyLink->setVisible(!m_detail.history.isEmpty());
    const QString link = QStringLiteral("查看历史持仓 (%1)").arg(m_detail.history.size());
    if (m_historyLink->text() != link)
        m_historyLink->setText(link);
    // Only a gain gets an explicit plus sign: 12.5 reads "+12.50 USDT", while zero has no sign and
    // still takes the profit colour.
    setText(m_pnl, (stats.totalPnl > 0 ? QStringLiteral("+") : QString()) +
                       fixedDecimal(stats.totalPnl, 2) + QStringLiteral(" USDT"));
    setColour(m_pnl, stats.totalPnl < 0 ? t.loss : t.profit);
    setText(m_winRate, QStringLiteral("胜率: ") + stats.winRateText() + QStringLiteral("% (") +
                           stats.winCount + QStringLiteral("胜/") + stats.lossCount +
                           QStringLiteral("负)"));
}

void WhaleOIPositionsSection::showPositions()
{
    // A block follows its position from payload to payload by the order id; positions without
    // one, and repeats of an id, are told apart by their place among their kind.
    QList<PositionBlock *> order;
    // Blocks in use after this pass are gathered here, while m_blockByKey is emptied of them one
    // by one.
    QHash<QString, PositionBlock *> byKey;
    QHash<QString, int> seen;
    const double price = m_detail.markPrice();
    for (const WhaleOIPosition &position : std::as_const(m_detail.positions)) {
        if (!position.isListed())
            continue;
        const QString kind = position.orderId ? QString::number(*position.orderId) : QString();
        // Listed positions with order ids 7, none, none, 7 get the keys "7#0", "#0", "#1" and
        // "7#1". Unlisted ones are skipped earlier and use up no number.
        const QString key = kind + QLatin1Char('#') + QString::number(seen[kind]++);
        // take() removes the block from the old map, so what remains after the loop is exactly the
        // blocks to discard. It gives null for an unknown key, and a new block is then made.
        PositionBlock *block = m_blockByKey.take(key);
        if (!block)
            block = new PositionBlock([this](qint64 orderId) { closePosition(orderId); });
        // The closing state comes from m_closing, not from the block, so a spinner survives a
        // payload that arrives during the request.
        block->show(position, price, position.orderId && m_closing.contains(*position.orderId));
        byKey.insert(key, block);
        order.append(block);
    }
    // What is left belongs to positions no longer listed.
    for (PositionBlock *gone : std::as_const(m_blockByKey)) {
        // Leaves the layout before the ordering below, which compares layout indexes with places
        // in `order`. Deletion waits for the event loop, so the block is hidden at once.
        m_blocks->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (int i = 0; i < order.size(); ++i) {
        // Moves only what is out of place. With A, C in the layout and C, A wanted, C moves to 0
        // and A is then already at 1. A new block has index -1 and is therefore inserted.
        if (m_blocks->indexOf(order.at(i)) != i) {
            m_blocks->removeWidget(order.at(i));
            m_blocks->insertWidget(i, order.at(i));
        }
        order.at(i)->setVisible(true);
    }
    // Replaces the old map, and with it the last pointers to the discarded blocks.
    m_blockByKey = std::move(byKey);
    m_order = std::move(order);
    // Also shown when the payload has positions but none of them is listed.
    m_empty->setVisible(m_order.isEmpty());
}

// Marks by order id and redraws every block from the stored payload, since the block of that order
// may have been replaced or be gone by now.
void WhaleOIPositionsSection::setClosing(qint64 orderId, bool closing)
{
    if (closing)
        m_closing.insert(orderId);
    else
        m_closing.remove(orderId);
    showPositions();
}

// Unlike opening, closing is guarded per order id, so different positions can be closed at the
// same time.
QCoro::Task<> WhaleOIPositionsSection::closePosition(qint64 orderId)
{
    QPointer self(this);
    if (m_closing.contains(orderId))
        co_return;
    const auto &t = look();
    const bool yes = co_await confirmAction(
        this, ConfirmRequest{.title = QStringLiteral("平仓确认"),
                             .text = QStringLiteral("确定要市价平掉该仓位吗？"),
                             .cancelLabel = QStringLiteral("取消"),
                             .confirmLabel = QStringLiteral("确定平仓"),
                             .destructive = true,
                             .confirmColour = t.loss,
                             .cancelColour = t.dim,
                             .panelFill = t.card.fill,
                             .titleRole = TextRole::subtitle,
                             .note = m_context.staleNotice ? m_context.staleNotice() : QString()});
    // The chip stays visible while the question is open, so the same position can be asked about
    // twice. Only the first confirmed answer gets past this test.
    if (!self || !yes || m_closing.contains(orderId))
        co_return;
    setClosing(orderId, true);
    try {
        const QJsonObject reply =
            co_await m_api.closeWhaleOIPosition(m_context.key.id, m_context.strategyKey, orderId);
        if (self) {
            if (isApiSuccess(reply)) {
                showSuccessNotice(this, QStringLiteral("平仓指令已发送"));
                if (m_context.reload)
                    m_context.reload();
            } else {
                showErrorNotice(this, apiErrorMessage(reply));
            }
        }
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception());
        if (self)
            showErrorNotice(this, message);
    }
    // Clears the mark after any outcome. If the position is still listed and closable, its chip
    // returns and the close can be tried again.
    if (self)
        setClosing(orderId, false);
}

QCoro::Task<> WhaleOIPositionsSection::showHistoryModal(QList<WhaleOIClosedPosition> history)
{
    const auto &t = look();
    auto *list = new QListView;
    list->setObjectName(QStringLiteral("historyList"));
    list->setStyleSheet(listViewSheet(AppTheme::dark().colors));
    // Scrolls smoothly rather than jumping by whole items, the default of a list view.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached by Tab, not by a tap: the arrow and page keys then scroll it.
    list->setFocusPolicy(Qt::TabFocus);
    // Every item has the same height: the view lays out hundreds without measuring each.
    list->setUniformItemSizes(true);
    // A view does not take ownership of its model or delegate, so both are given the list to live
    // with it.
    list->setModel(new WhaleOIClosedListModel(std::move(history), list));
    list->setItemDelegate(new WhaleOIClosedItemDelegate(list));
    auto *sheet =
        new DraggableSheet(this, QStringLiteral("策略历史持仓"), list, t.sheet, t.sheetHeights);
    sheet->setFocusProxy(list); // the arrow and page keys scroll it as soon as it opens
    // Nothing touches the section after this wait, so no QPointer is needed here.
    co_await ModalOverlay::present(sheet);
}
