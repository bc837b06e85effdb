/*
 * Draws the history list's rows with direct painter calls, taking texts and flags from the model's
 * roles and fonts, colours and spacing from WhaleOIStyle. The row's kind picks the card in both
 * sizeHint and paint, so their switches go together. Heights are sums of font heights and the
 * constants below, and the card painters walk down with a running y that adds the same parts in
 * the same order. A part added to a card therefore needs its height added to the matching height
 * function, or the drawing runs past the card.
 */
#include "app/whaleoi/whaleoi_history_delegate.h"

#include "app/theme/whaleoi_style.h"
#include "app/whaleoi/whaleoi_history_model.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Model = WhaleOIHistoryModel;

// The vertical distances below enter both the height sums and the drawing, so changing one here
// keeps the two in step.
constexpr int kBoxPad = 10;     // inside a boxed statistic and the inner box
constexpr int kBoxLineGap = 4;  // between a statistic's label and its figure
constexpr int kSectionGap = 12; // between the parts of a card
constexpr int kBoxGap = 10;     // between boxes
constexpr int kTradePad = 14;
constexpr int kTradeLineGap = 6;
constexpr int kInnerRowGap = 6;
constexpr int kChipPadX = 6;
constexpr int kChipPadY = 2;
constexpr int kChipGap = 8;

// The font's ascent plus descent, without leading: the space between two lines comes from the gap
// constants alone.
int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// The width `text` takes, rounded up so that eliding to it never cuts the text.
int textWidth(const QString &text, const QFont &font)
{
    // An advance of 40.2 gives 42: the ceiling 41 and one spare pixel, since drawText elides with
    // the integer metrics, which can round differently from the fractional ones used here.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

// With a label line of 15 pixels and a figure line of 20, say, this is 10 + 15 + 4 + 20 + 10 = 59.
// paintStatBox places its two lines by the same terms.
int boxHeight()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    return kBoxPad + lineHeight(s.statLabelFont) + kBoxLineGap + lineHeight(s.statValueFont) +
           kBoxPad;
}

// The tallest of symbol, result and chip sets the line. The chip counts with its padding, so
// centring it in this height in paintTrade never gives a negative offset.
int tradeFirstLineHeight()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    return std::max({lineHeight(s.symbolFont), lineHeight(s.resultFont),
                     lineHeight(s.chipFont) + 2 * kChipPadY});
}

// Three lines have two gaps between them: at 16 pixels a line this is 2 * 10 + 3 * 16 + 2 * 6 =
// 80. The 3 and the 2 follow the three pairs in paintTrade's `lines` and must change with them.
int innerBoxHeight()
{
    return 2 * kBoxPad + 3 * lineHeight(WhaleOIStyle::get().innerFont) + 2 * kInnerRowGap;
}

// Draws `text` in `box`, elided at the right when it does not fit.
void drawText(QPainter &painter, const QRect &box, const QString &text, const QFont &font,
              const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The pen is set for each text because fillRounded leaves the painter with no pen, and text
    // drawn that way would not appear.
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, alignment.toInt() | Qt::TextSingleLine, shown);
}

// Having no pen means no outline, so the shape stays inside `rect`. Pen and brush are left changed
// for the caller.
void fillRounded(QPainter &painter, const QRect &rect, const QColor &fill, int radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect), radius, radius);
}

// A boxed statistic: its label over its figure.
void paintStatBox(QPainter &painter, const QRect &box, const QString &label, const QString &value,
                  const QColor &colour)
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    fillRounded(painter, box, s.statFill, s.statRadius);
    const QRect inner = box.adjusted(kBoxPad, kBoxPad, -kBoxPad, -kBoxPad);
    const int labelHeight = lineHeight(s.statLabelFont);
    drawText(painter, QRect(inner.left(), inner.top(), inner.width(), labelHeight), label,
             s.statLabelFont, s.muted);
    drawText(painter,
             QRect(inner.left(), inner.top() + labelHeight + kBoxLineGap, inner.width(),
                   lineHeight(s.statValueFont)),
             value, s.statValueFont, colour);
}

// `card` must be statsCardHeight() high. The parts are placed from the top down, and what remains
// under the second row of boxes is the bottom padding.
void paintStats(QPainter &painter, const QRect &card, const QModelIndex &index)
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    fillRounded(painter, card, s.card, s.cardRadius);
    const QRect inner = card.adjusted(s.cardPadding, s.cardPadding, -s.cardPadding, 0);
    int y = inner.top();
    const int titleHeight = lineHeight(s.cardTitleFont);
    drawText(painter, QRect(inner.left(), y, inner.width(), titleHeight),
             QStringLiteral("全局统计报表"), s.cardTitleFont, s.strong);
    y += titleHeight + kSectionGap;

    // Both columns get the same width, and an odd pixel goes to the gap. For an inner width of
    // 301, half is 145, the left box covers 0 to 144 and the right one starts at 156, which leaves
    // 11 between them.
    const int half = (inner.width() - kBoxGap) / 2;
    const int box = boxHeight();
    const QRect left(inner.left(), y, half, box);
    // QRect::right() is the last pixel inside the rectangle, so the edge after it is right() + 1.
    // The same correction appears wherever something is aligned to the right here.
    const QRect right(inner.right() + 1 - half, y, half, box);
    paintStatBox(painter, left, QStringLiteral("总净利润"),
                 index.data(Model::ProfitTextRole).toString(),
                 s.resultColour(index.data(Model::ProfitLossRole).toBool()));
    paintStatBox(painter, right, QStringLiteral("总交易次数"),
                 index.data(Model::TradeCountRole).toString(), s.count);
    y += box + kBoxGap;

    paintStatBox(painter, QRect(inner.left(), y, half, box), QStringLiteral("胜率"),
                 index.data(Model::WinRateTextRole).toString(), s.strong);
    // Gross profit over fees, beside the win rate.
    const int labelHeight = lineHeight(s.statLabelFont);
    const int figureHeight = lineHeight(s.splitFont);
    // The label and the figures are centred as one block in the height of the win rate box beside
    // them, as this half has no box of its own.
    const int blockTop = y + (box - labelHeight - kBoxLineGap - figureHeight) / 2;
    // Indented by the box padding so that the text lines up with the figure in the box above.
    const QRect side(right.left() + kBoxPad, blockTop, half - kBoxPad, labelHeight);
    drawText(painter, side, QStringLiteral("毛利润 / 手续费预估"), s.statLabelFont, s.muted);
    int x = side.left();
    const int lineTop = blockTop + labelHeight + kBoxLineGap;
    // Draws one piece at x and moves x past it, so the pieces must be called in reading order.
    // This lets one line mix three colours and two fonts.
    const auto part = [&](const QString &text, const QFont &font, const QColor &colour) {
        // A piece gets at most what is left of the line. Once x reaches the right edge the width
        // stays at 0 instead of turning negative.
        const int width = std::min(textWidth(text, font), std::max(0, side.right() + 1 - x));
        drawText(painter, QRect(x, lineTop, width, figureHeight), text, font, colour);
        x += width;
    };
    part(index.data(Model::GrossProfitRole).toString(), s.splitFont, s.profit);
    part(QStringLiteral(" / "), s.splitSepFont, s.muted);
    part(index.data(Model::FeeRole).toString(), s.splitFont, s.loss);
}

// `card` must be tradeCardHeight() high. The right-hand text of the first two lines is measured
// first, because the text at the left gets the width that remains.
void paintTrade(QPainter &painter, const QRect &card, const QModelIndex &index)
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    fillRounded(painter, card, s.card, s.cardRadius);
    const QRect inner = card.adjusted(kTradePad, kTradePad, -kTradePad, -kTradePad);
    int y = inner.top();

    // The side chip and the symbol, the result at the right.
    const int first = tradeFirstLineHeight();
    const QString result = index.data(Model::ResultTextRole).toString();
    const QColor resultColour = s.resultColour(index.data(Model::ResultLossRole).toBool());
    // Capped at half the card, so a very long result is elided and cannot push out the chip and
    // the symbol.
    const int resultWidth = std::min(textWidth(result, s.resultFont), inner.width() / 2);
    drawText(painter, QRect(inner.right() + 1 - resultWidth, y, resultWidth, first), result,
             s.resultFont, resultColour, Qt::AlignRight | Qt::AlignVCenter);
    // A short takes the colour of a loss and a long that of a profit, hence the negation:
    // resultColour expects true for a loss.
    const QColor sideColour = s.resultColour(!index.data(Model::IsLongRole).toBool());
    const QString side = index.data(Model::SideTextRole).toString();
    const QFontMetrics chipMetrics(s.chipFont);
    const QRect chip(inner.left(), y + (first - chipMetrics.height() - 2 * kChipPadY) / 2,
                     textWidth(side, s.chipFont) + 2 * kChipPadX,
                     chipMetrics.height() + 2 * kChipPadY);
    // The chip's fill is its text colour made translucent, so one colour choice serves both.
    fillRounded(painter, chip, withAlpha(sideColour, s.chipAlpha), s.chipRadius);
    drawText(painter, chip, side, s.chipFont, sideColour, Qt::AlignCenter);
    const int symbolLeft = chip.right() + 1 + kChipGap;
    // The symbol fills the space between the chip and the result with kChipGap on both sides, and
    // is elided when it is longer.
    drawText(painter,
             QRect(symbolLeft, y, inner.right() + 1 - resultWidth - kChipGap - symbolLeft, first),
             index.data(Model::SymbolRole).toString(), s.symbolFont, s.strong);
    y += first + kTradeLineGap;

    // The times at the left, the holding time at the right.
    const int timeHeight = lineHeight(s.timeFont);
    const QString hold = index.data(Model::HoldTextRole).toString();
    const int holdWidth = std::min(textWidth(hold, s.timeFont), inner.width() / 2);
    drawText(painter, QRect(inner.right() + 1 - holdWidth, y, holdWidth, timeHeight), hold,
             s.timeFont, s.muted, Qt::AlignRight | Qt::AlignVCenter);
    drawText(painter, QRect(inner.left(), y, inner.width() - holdWidth - kChipGap, timeHeight),
             index.data(Model::TimesTextRole).toString(), s.timeFont, s.muted);
    y += timeHeight + kSectionGap;

    // The market at entry.
    const QRect box(inner.left(), y, inner.width(), innerBoxHeight());
    // The box has the full inner width, and its height is the last term of tradeCardHeight(), so
    // only the card's bottom padding follows it.
    fillRounded(painter, box, s.innerFill, s.innerRadius);
    const QRect rows = box.adjusted(kBoxPad, kBoxPad, -kBoxPad, -kBoxPad);
    const int rowHeight = lineHeight(s.innerFont);
    const int halfWidth = rows.width() / 2;
    // Each pair holds the roles of the left and the right text of one line, from top to bottom.
    // The reason has to stay in the last pair, since the font below is chosen by position.
    const std::array<std::pair<int, int>, 3> lines{{
        {Model::EntryPriceLineRole, Model::ClosePriceLineRole},
        {Model::OiLineRole, Model::CvdLineRole},
        {Model::FundingLineRole, Model::ReasonLineRole},
    }};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Row i starts i line heights and i gaps down: with lines of 16 pixels the tops are at 0,
        // 22 and 44.
        const int top = rows.top() + static_cast<int>(i) * (rowHeight + kInnerRowGap);
        // The 4 pixels taken off keep an elided left text from touching the right one.
        drawText(painter, QRect(rows.left(), top, halfWidth - 4, rowHeight),
                 index.data(lines.at(i).first).toString(), s.innerFigureFont, s.muted);
        // The closing reason is a word, not a figure.
        const QFont &rightFont = i + 1 == lines.size() ? s.innerFont : s.innerFigureFont;
        // Taking the width minus halfWidth, rather than halfWidth again, gives the right column
        // the odd pixel and keeps its texts flush with the edge.
        drawText(painter, QRect(rows.left() + halfWidth, top, rows.width() - halfWidth, rowHeight),
                 index.data(lines.at(i).second).toString(), rightFont, s.muted,
                 Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace

WhaleOIHistoryDelegate::WhaleOIHistoryDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

// Follows paintStats from top to bottom: title, gap, and two rows of boxes with one gap between
// them. The space above the card is the model's TopInsetRole and is added in sizeHint.
int WhaleOIHistoryDelegate::statsCardHeight()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    return 2 * s.cardPadding + lineHeight(s.cardTitleFont) + kSectionGap + 2 * boxHeight() +
           kBoxGap;
}

// Mirrors the steps of paintTrade. The gap under the card is left out here, because paint uses
// this value as the height of the filled card.
int WhaleOIHistoryDelegate::tradeCardHeight()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    return 2 * kTradePad + tradeFirstLineHeight() + kTradeLineGap + lineHeight(s.timeFont) +
           kSectionGap + innerBoxHeight();
}

// The height depends on the kind, the inset and the style, not on the texts, which are elided to
// one line. New figures in a row therefore leave its height alone.
QSize WhaleOIHistoryDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    const int inset = index.data(Model::TopInsetRole).toInt();
    const auto kind = static_cast<Model::Kind>(index.data(Model::KindRole).toInt());
    int height = 0;
    switch (kind) {
    case Model::Kind::stats:
        height = statsCardHeight();
        break;
    case Model::Kind::empty:
        // The same emptyTop offsets the text in paint, and the list margin stays free under it.
        height = s.emptyTop + lineHeight(s.emptyFont) + s.listMargin;
        break;
    case Model::Kind::trade:
        // The gap belongs to the row but not to the card, so it shows as the list's background
        // between two trades.
        height = tradeCardHeight() + s.cardGap;
        break;
    }
    return {option.rect.width(), inset + height};
}

// The base class is not called, so the style draws no selection, hover or focus marks on a row.
void WhaleOIHistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    // The view uses one painter for many rows, so the render hint, font, pen and brush set here
    // must be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int inset = index.data(Model::TopInsetRole).toInt();
    // The inset is cut off at the top just as sizeHint added it, and the list margin at both
    // sides. The bottom is left alone, as the cards bring their own height.
    const QRect area = option.rect.adjusted(s.listMargin, inset, -s.listMargin, 0);
    switch (static_cast<Model::Kind>(index.data(Model::KindRole).toInt())) {
    case Model::Kind::stats:
        paintStats(*painter, QRect(area.topLeft(), QSize(area.width(), statsCardHeight())), index);
        break;
    case Model::Kind::empty:
        drawText(*painter,
                 QRect(area.left(), area.top() + s.emptyTop, area.width(), lineHeight(s.emptyFont)),
                 index.data(Model::EmptyTextRole).toString(), s.emptyFont, s.muted,
                 Qt::AlignCenter);
        break;
    case Model::Kind::trade:
        paintTrade(*painter, QRect(area.topLeft(), QSize(area.width(), tradeCardHeight())), index);
        break;
    }
    painter->restore();
}
