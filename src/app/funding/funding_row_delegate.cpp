/*
 * Paints the heading, the rate rows and the history rows of the funding tables. All three inset
 * their area by the style's side padding and cut it with splitColumns(), so equal weights give
 * equal columns. The rate delegate keeps laid-out texts and chip pictures in its Layouts object,
 * fills it while painting and reuses it on later repaints. The history delegate has no such cache
 * and draws its texts and bar directly.
 */
#include "app/funding/funding_row_delegate.h"

#include "app/funding/funding_history_model.h"
#include "app/funding/funding_rates_model.h"
#include "app/theme/funding_style.h"
#include "app/widgets/chip.h"
#include "app/widgets/keyboard_focus.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>

#include <numeric>
#include <utility>

// Each right edge comes from the running sum of weights, not from adding rounded widths, so
// rounding errors do not pile up and columns meet without gaps. Weights 25, 30, 15, 10 over a
// width of 410 give edges at 128, 281, 358 and 410, hence widths 128, 153, 77 and 52. Weights that
// add up to zero or less give an empty list.
QList<QRect> splitColumns(const QRect &area, const QList<int> &weights)
{
    QList<QRect> columns;
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    if (total <= 0)
        return columns;
    int x = area.left();
    int sum = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        sum += weights.at(i);
        // This edge is one past the column's last pixel, so it also serves as the next column's
        // left.
        const int right = i + 1 == weights.size() ? area.left() + area.width()
                                                  : area.left() + area.width() * sum / total;
        columns.append(QRect(x, area.top(), right - x, area.height()));
        x = right;
    }
    return columns;
}

// Only the ratios count: the sum is 80, so the first column gets 25/80 of the width. The row
// delegate reads cells 0 to 3, so four weights are required.
const QList<int> &rateColumnWeights()
{
    static const QList<int> weights{25, 30, 15, 10};
    return weights;
}

// The history delegate reads cells 0 to 2, so three weights are required; they give 3/8, 3/8 and
// 2/8 of the width.
const QList<int> &historyColumnWeights()
{
    static const QList<int> weights{3, 3, 2};
    return weights;
}

TableHeading::TableHeading(QStringList labels, QList<int> weights, QWidget *parent)
    : QWidget(parent)
    , m_labels(std::move(labels))
    , m_weights(std::move(weights))
{
    // Set on the widget so that sizeHint() and paintEvent() measure with the same font.
    setFont(FundingStyle::get().headingFont);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TableHeading::sizeHint() const
{
    // The fixed vertical policy makes this the heading's height: one text line plus 16 pixels,
    // which the centred text splits above and below. The width is only a starting value, as the
    // heading expands.
    return {200, fontMetrics().height() + 16};
}

void TableHeading::paintEvent(QPaintEvent *)
{
    const FundingStyle &style = FundingStyle::get();
    QPainter painter(this);
    painter.setPen(style.heading);
    const QList<QRect> cells =
        splitColumns(rect().adjusted(style.padX, 0, -style.padX, 0), m_weights);
    // Stops at the shorter list, so a label without a column, or a column without a label, is left
    // out.
    for (qsizetype i = 0; i < cells.size() && i < m_labels.size(); ++i) {
        painter.drawText(
            cells.at(i), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(m_labels.at(i), Qt::ElideRight, cells.at(i).width()));
    }
    // Drawn over the full width, outside the side padding, in the bottom pixel row.
    painter.fillRect(QRect(0, height() - 1, width(), 1), style.rowLine);
}

namespace {

// Texts kept per font before they are all dropped: several screens of rows.
constexpr qsizetype kMaxTexts = 4096;

// The texts of one font laid out for drawing, each elided to the width it was asked for.
class TextLayouts
{
public:
    // The metrics are built from the member, since the parameter has been moved from; m_font must
    // therefore stay declared before m_metrics.
    explicit TextLayouts(QFont font)
        : m_font(std::move(font))
        , m_metrics(m_font)
    {}

    [[nodiscard]] const QFont &font() const { return m_font; }
    [[nodiscard]] const QFontMetrics &metrics() const { return m_metrics; }

    // Returns the layout of `text` for this width, making it on the first request. The reference
    // points into the hash, where a later insertion can move or drop it, so draw with it before
    // asking for another text.
    [[nodiscard]] const QStaticText &text(const QString &text, int width)
    {
        // The key holds the full text and the requested width, since the same text may be elided
        // differently in another width.
        const std::pair<QString, int> key(text, width);
        auto it = m_texts.constFind(key);
        if (it == m_texts.constEnd()) {
            // A bound rather than an eviction order: after a resize the old widths go too.
            if (m_texts.size() >= kMaxTexts)
                m_texts.clear();
            QStaticText laidOut(m_metrics.elidedText(text, Qt::ElideRight, width));
            // Without this, a text that looks like markup would be laid out as rich text.
            laidOut.setTextFormat(Qt::PlainText);
            // Does the layout work now. It is reused only if the painter has this same font when
            // drawing; otherwise Qt lays the text out again.
            laidOut.prepare(QTransform(), m_font);
            it = m_texts.insert(key, laidOut);
        }
        return *it;
    }

private:
    QFont m_font;
    QFontMetrics m_metrics;
    QHash<std::pair<QString, int>, QStaticText> m_texts;
};

// Draws a laid-out text in `box` where drawText(box, AlignLeft | AlignVCenter) would put it:
// centred on the height of its line, clipped to the box when it does not fit.
void drawInBox(QPainter &painter, const QRect &box, const QStaticText &text)
{
    const QSizeF size = text.size();
    // Floating-point division keeps the half pixel: a text 17 high in a box 20 high starts 1.5
    // below the top.
    const QPointF topLeft(box.left(), box.top() + (box.height() - size.height()) / 2);
    // Saving and clipping the painter is left out for texts that fit.
    const bool clip = size.height() > box.height() || size.width() > box.width();
    if (clip) {
        painter.save();
        // Intersecting keeps a clip that is already set on the painter; replacing it could let
        // text spill outside.
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawStaticText(topLeft, text);
    if (clip)
        painter.restore();
}

// A chip drawn once into a picture of its size; an empty size when the cell has no room.
struct ChipPicture
{
    // In logical pixels; the picture itself holds this size times the device pixel ratio.
    QSize size;
    QPixmap picture;
};

// Everything a chip picture depends on. Leaving a field out would let one cell show a picture made
// for another.
struct ChipKey
{
    QString text;
    // Compared by address, not by content, so a style must stay at its address and unchanged for
    // as long as its pictures are cached.
    const ChipStyle *style;
    int cellWidth;
    // A window moved to a screen with another ratio gets new pictures instead of scaled ones.
    qreal ratio;

    friend bool operator==(const ChipKey &a, const ChipKey &b)
    {
        return a.text == b.text && a.style == b.style && a.cellWidth == b.cellWidth &&
               a.ratio == b.ratio;
    }
    // Hashes the same fields that operator== compares, so equal keys have equal hashes.
    friend size_t qHash(const ChipKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.text, quintptr(key.style), key.cellWidth, key.ratio);
    }
};

} // namespace

struct FundingRowDelegate::Layouts
{
    Layouts()
        : symbol(FundingStyle::get().symbolFont)
        , rate(FundingStyle::get().rateFont)
        , small(FundingStyle::get().secondaryFont)
    {}

    // Two lines in one cell: the main text over a small grey line, centred as a block.
    void paintTwoLines(QPainter &painter, const QRect &cell, TextLayouts &main,
                       const QColor &mainColour, const QString &mainText, const QColor &smallColour,
                       const QString &smallText)
    {
        // The block is both line heights plus the gap. With heights 20 and 14 it is 37; in a cell
        // 55 high it starts 9 below the top, and the small line starts at 9 + 20 + 3 = 32.
        const int mainHeight = main.metrics().height();
        const int smallHeight = small.metrics().height();
        const int gap = 3;
        const int block = mainHeight + gap + smallHeight;
        const int top = cell.top() + (cell.height() - block) / 2;
        // Four pixels stay free on the right, so an elided text does not touch the next column.
        const int width = cell.width() - 4;
        // Must be the font the layouts were prepared with, or the cached layout is of no use.
        painter.setFont(main.font());
        painter.setPen(mainColour);
        drawInBox(painter, QRect(cell.left(), top, width, mainHeight), main.text(mainText, width));
        painter.setFont(small.font());
        painter.setPen(smallColour);
        drawInBox(painter, QRect(cell.left(), top + mainHeight + gap, width, smallHeight),
                  small.text(smallText, width));
    }

    // A chip at the left of its cell, centred vertically and never wider than the cell.
    void paintChip(QPainter &painter, const QRect &cell, const QString &text,
                   const ChipStyle &style)
    {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const ChipKey key{text, &style, cell.width(), ratio};
        auto it = chips.constFind(key);
        if (it == chips.constEnd()) {
            // The same limit as for texts: old column widths and ratios leave when the whole cache
            // is dropped.
            if (chips.size() >= kMaxTexts)
                chips.clear();
            ChipPicture chip;
            chip.size = Chip::sizeFor(text, style);
            // A chip wider than the cell is narrowed: a cell 30 wide allows 26.
            chip.size.setWidth(std::min(chip.size.width(), cell.width() - 4));
            // Without room the picture stays null, and that result is cached too, so the next
            // repaint does not measure again.
            if (chip.size.width() > 0) {
                // A chip of 26 by 18 at ratio 2 gets 52 by 36 device pixels. Setting the ratio on
                // the picture lets the chip be painted in logical coordinates.
                chip.picture = QPixmap(chip.size * ratio);
                chip.picture.setDevicePixelRatio(ratio);
                // A new pixmap has undefined content; transparency lets the row show wherever the
                // chip does not paint.
                chip.picture.fill(Qt::transparent);
                // This painter ends with the enclosing block, before the picture is copied into
                // the cache.
                QPainter chipPainter(&chip.picture);
                Chip::paint(chipPainter, QRect(QPoint(0, 0), chip.size), text, style);
            }
            it = chips.insert(key, chip);
        }
        if (it->size.width() <= 0)
            return;
        painter.drawPixmap(cell.left(), cell.top() + (cell.height() - it->size.height()) / 2,
                           it->picture);
    }

    TextLayouts symbol;
    TextLayouts rate;
    TextLayouts small;
    QHash<ChipKey, ChipPicture> chips;
};

FundingRowDelegate::FundingRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_layouts(std::make_unique<Layouts>())
{}

// Defined here because the header only declares Layouts, and unique_ptr needs the complete type to
// delete it.
FundingRowDelegate::~FundingRowDelegate() = default;

void FundingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    painter->save();
    const QRect row = option.rect;
    // The count row has its own font and padding and no columns, hover tint or focus ring. It
    // leaves early, so it restores the painter itself.
    if (FundingRatesModel::isCountLine(index)) {
        painter->setFont(style.countFont);
        painter->setPen(style.countText);
        painter->drawText(
            row.adjusted(style.padX, style.countPadTop, -style.padX, -style.countPadBottom),
            Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // Backgrounds go first: the separator, focus ring and cells are painted over the tint.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, style.rowHover);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.rowLine);
    if (option.state & QStyle::State_HasFocus) {
        // Half the ring's width plus one pixel on each side: a ring 2 wide is inset by 2.
        const qreal inset = AppTheme::dark().focusRing.width / 2 + 1;
        KeyboardFocus::paintRing(*painter, QRectF(row).adjusted(inset, inset, -inset, -inset),
                                 AppTheme::dark().focusRing.radius);
    }

    // The last pixel row belongs to the separator line, so the cells end one pixel above it.
    const QList<QRect> cells =
        splitColumns(row.adjusted(style.padX, 0, -style.padX, -1), rateColumnWeights());
    // The number only picks the colour; the text shown comes ready from the model.
    const double rate = index.data(FundingRatesModel::RateRole).toDouble();
    // The pointer is const in this method but what it points to is not, which lets a const paint()
    // fill the caches.
    Layouts &layouts = *m_layouts;
    layouts.paintTwoLines(*painter, cells.at(0), layouts.symbol, style.symbol,
                          index.data(Qt::DisplayRole).toString(), style.secondary,
                          QStringLiteral("/ USDT"));
    layouts.paintTwoLines(*painter, cells.at(1), layouts.rate, style.rateColour(rate),
                          index.data(FundingRatesModel::RateTextRole).toString(), style.secondary,
                          index.data(FundingRatesModel::NextTimeTextRole).toString());
    const QString exchange = index.data(FundingRatesModel::ExchangeRole).toString();
    layouts.paintChip(*painter, cells.at(2), exchange, style.exchangeChip(exchange));
    layouts.paintChip(*painter, cells.at(3),
                      index.data(FundingRatesModel::IntervalTextRole).toString(),
                      style.intervalChip);
    painter->restore();
}

QSize FundingRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    // Uses the same paddings and font as paint(), so the count line fits its row exactly.
    if (FundingRatesModel::isCountLine(index)) {
        return {option.rect.width(),
                style.countPadTop + QFontMetrics(style.countFont).height() + style.countPadBottom};
    }
    return {option.rect.width(), style.rowHeight};
}

FundingHistoryDelegate::FundingHistoryDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    const FundingStyle &style = FundingStyle::get();
    m_timeFont = style.historyTimeFont;
    m_rateFont = style.historyRateFont;
}

// The track spans the whole cell and is centred on its height. Dividing by 2.0 keeps half pixels:
// a bar 6 high in a cell 39 high starts at 16.5.
QRectF FundingHistoryDelegate::trackRect(const QRect &cell)
{
    const int h = FundingStyle::get().barHeight;
    return {static_cast<qreal>(cell.left()), cell.top() + (cell.height() - h) / 2.0,
            static_cast<qreal>(cell.width()), static_cast<qreal>(h)};
}

QRectF FundingHistoryDelegate::barRect(const QRect &cell, double fraction)
{
    QRectF bar = trackRect(cell);
    // A fraction outside 0 to 1 is clamped so the bar cannot leave its track: 0.25 of a track 120
    // wide is 30, and 1.4 fills all 120.
    bar.setWidth(bar.width() * std::clamp(fraction, 0.0, 1.0));
    return bar;
}

void FundingHistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    painter->save();
    const QRect row = option.rect;
    // Rows 0, 2, 4 and so on are striped; the line below is painted over the stripe.
    if (index.row() % 2 == 0)
        painter->fillRect(row, style.stripe);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.historyLine);

    const QList<QRect> cells =
        splitColumns(row.adjusted(style.padX, 0, -style.padX, -1), historyColumnWeights());
    const double rate = index.data(FundingHistoryModel::RateRole).toDouble();
    painter->setFont(m_timeFont);
    painter->setPen(style.secondary);
    painter->drawText(cells.at(0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(FundingHistoryModel::TimeTextRole).toString());
    painter->setFont(m_rateFont);
    painter->setPen(style.rateColour(rate));
    painter->drawText(cells.at(1), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(FundingHistoryModel::RateTextRole).toString());

    // Needed for the round ends and half-pixel edges of the bar; the final restore() switches it
    // back for the next row.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // A radius of half the height turns the ends into half circles.
    const qreal radius = style.barHeight / 2.0;
    painter->setBrush(style.barTrack);
    // The track goes first, so the filled part covers its left end.
    painter->drawRoundedRect(trackRect(cells.at(2)), radius, radius);
    painter->setBrush(style.barColour(rate));
    painter->drawRoundedRect(
        barRect(cells.at(2), index.data(FundingHistoryModel::BarFractionRole).toDouble()), radius,
        radius);
    painter->restore();
}

QSize FundingHistoryDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &) const
{
    return {option.rect.width(), FundingStyle::get().historyRowHeight};
}
