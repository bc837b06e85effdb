/*
 * Builds, measures and draws the parts of a strategy card. The title and the chips break into
 * lines or rows for whatever width they are given, and the breaking that yields the height must
 * agree with the one used for showing. Setters update the existing widgets in place and ask the
 * layout to measure again where the height may have changed. The label helpers and the footer
 * create their labels once and return or keep those whose values are filled in later.
 */
#include "app/strategy/card_rows.h"

#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/widgets/chip.h"
#include "app/widgets/stat_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kChipGap = 6;

ChipStyle chipStyleOf(const StrategyCardTag &tag)
{
    return ChipStyle{.text = tag.textColor,
                     .fill = tag.background,
                     .border = tag.border.value_or(QColor(Qt::transparent)),
                     .role = TextRole::caption,
                     .bold = true};
}

} // namespace

CardTitle::CardTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cardTitle"));
    // Measuring, wrapping and painting all read the widget's own font, so it is set once here.
    setFont(AppTheme::dark().font(TextRole::emphasis, QFont::DemiBold));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardTitle::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

int CardTitle::heightForWidth(int width) const
{
    return heightForText(m_text, width);
}

int CardTitle::heightForText(const QString &text, int width) const
{
    return lineCount(text, width) * fontMetrics().lineSpacing();
}

// Counts lines without building strings. Its wrap mode and width must match those in lines(), or
// the height given to the layout would not fit the text that paintEvent() draws.
int CardTitle::lineCount(const QString &text, int width) const
{
    if (text.isEmpty() || width <= 0)
        return 1;
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    // Stops after two lines however long the text is: one that would fill five lines still counts
    // as 2, since painting cuts it on the second.
    for (QTextLine line = layout.createLine(); line.isValid() && count < 2;
         line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

QSize CardTitle::sizeHint() const
{
    // The height is taken at a nominal width of 200; a layout gets the real one through
    // heightForWidth().
    return {fontMetrics().horizontalAdvance(m_text), heightForWidth(200)};
}

QSize CardTitle::minimumSizeHint() const
{
    return {40, fontMetrics().lineSpacing()};
}

void CardTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(AppTheme::dark().colors.text);
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString &line : lines(width())) {
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

QStringList CardTitle::lines(int width) const
{
    if (m_text.isEmpty() || width <= 0)
        return {m_text};
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.size() == 1) {
            // The second line takes the rest of the text and cuts it when it does not fit.
            out << fontMetrics().elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line broke.
        out << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

CardChips::CardChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cardChips"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardChips::setTags(const QList<StrategyCardTag> &tags)
{
    // Chips are reused by position. The surplus goes from the end, so the remaining indexes still
    // match the object names made from them.
    while (m_chips.size() > tags.size())
        delete m_chips.takeLast();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (i == m_chips.size()) {
            auto *chip = new Chip(tags.at(i).text, chipStyleOf(tags.at(i)), this);
            chip->setObjectName(QStringLiteral("cardChip%1").arg(i));
            // A child added to a parent already on screen stays hidden until it is shown.
            chip->show();
            m_chips.append(chip);
        } else {
            m_chips.at(i)->setText(tags.at(i).text);
            m_chips.at(i)->setChipStyle(chipStyleOf(tags.at(i)));
        }
    }
    // New tags may leave the width as it was, and then no resize event would place the chips.
    arrange(width(), true);
    updateGeometry();
}

void CardChips::resizeEvent(QResizeEvent *)
{
    arrange(width(), true);
}

// Walks the chips once, both to measure (`move` false) and to place them, so the two cannot
// disagree. Without chips the height is 0.
int CardChips::arrange(int width, bool move) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (Chip *chip : m_chips) {
        const QSize size = chip->sizeHint();
        // At width 200, chips 90, 80 and 70 wide start at 0, 96 and 182; the third would end at
        // 252, so it opens a new row. With `x > 0` a chip wider than the whole row stays on its
        // row instead of leaving an empty one above.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + kChipGap;
            rowHeight = 0;
        }
        if (move)
            chip->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + kChipGap;
        rowHeight = qMax(rowHeight, size.height());
    }
    return y + rowHeight;
}

StatusBadge::StatusBadge(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("statusBadge"));
    setTextFormat(Qt::PlainText);
    setFont(AppTheme::dark().font(TextRole::caption, QFont::DemiBold));
}

void StatusBadge::setRunning(bool running)
{
    // No state is held before the first call, so that call sets text and style even for a paused
    // strategy.
    if (m_running == running)
        return;
    m_running = running;
    const ColorRoles &c = AppTheme::dark().colors;
    setText(running ? QStringLiteral("运行中") : QStringLiteral("已暂停"));
    setProperty("running", running);
    setStyleSheet(tagSheet(running ? c.profit : c.loss));
}

// The label has no parent yet; it gets one once the layout it is added to belongs to a widget.
QLabel *cardLabel(const QFont &font, const QColor &colour, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, colour);
    return label;
}

QLabel *addFigureCell(QBoxLayout *row, const QString &caption, const QString &name)
{
    const AppTheme &theme = AppTheme::dark();
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *captionLabel = cardLabel(theme.font(TextRole::caption), theme.colors.dimText);
    captionLabel->setText(caption);
    column->addWidget(captionLabel);
    QLabel *value =
        cardLabel(theme.figureFont(TextRole::body, QFont::DemiBold), theme.colors.text, name);
    column->addWidget(value);
    row->addWidget(cell, 1);
    return value;
}

CardFooter::CardFooter(QVBoxLayout *column, const QString &rightCaption, const QString &rightName)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    QWidget *rule = hairlineRule();
    rule->setObjectName(QStringLiteral("footerRule"));
    column->addWidget(rule);
    column->addSpacing(6);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(4);
    const QFont font = theme.figureFont(TextRole::small);
    QLabel *profitCaption = cardLabel(font, c.mutedText);
    profitCaption->setText(QStringLiteral("收益 "));
    footer->addWidget(profitCaption);
    m_profit = cardLabel(font, c.profit, QStringLiteral("profitValue"));
    footer->addWidget(m_profit);
    footer->addStretch(1);
    QLabel *caption = cardLabel(font, c.mutedText);
    caption->setText(rightCaption + QLatin1Char(' '));
    footer->addWidget(caption);
    m_right = cardLabel(font, c.profit, rightName);
    footer->addWidget(m_right);
    // The row's labels have no parent until this joins them to the column, whose widget then owns
    // them; the pointers kept here are valid only as long as it lives.
    column->addLayout(footer);
}

void CardFooter::show(const Figure &profit, const Figure &right) const
{
    showFigure(m_profit, profit);
    showFigure(m_right, right);
}
