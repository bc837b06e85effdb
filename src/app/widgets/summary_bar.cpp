/*
 * Keeps one cell per item, a box holding a label above a value, and paints the strip behind them.
 * Both constructors end in setItems(), which first matches the number of cells to the items and
 * then rewrites the texts and value colours. The accessors read back from the labels themselves,
 * so no copy of the items is kept.
 */
#include "app/widgets/summary_bar.h"

#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SummaryBar::SummaryBar(QList<SummaryItem> items, std::optional<int> radius, QWidget *parent)
    : SummaryBar(AppTheme::dark().summaryBar, std::move(items), radius, parent)
{}

SummaryBar::SummaryBar(const SummaryBarStyle &style, QList<SummaryItem> items,
                       std::optional<int> radius, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_row(new QHBoxLayout(this))
    , m_radius(radius.value_or(0))
{
    // The fixed vertical policy holds the strip at the height its labels ask for, while the width
    // may grow or shrink.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row->setContentsMargins(12, 10, 12, 10);
    m_row->setSpacing(0);
    setItems(items);
}

void SummaryBar::setItems(const QList<SummaryItem> &items)
{
    const AppTheme &theme = AppTheme::dark();
    // Cells leave from the end, so the index in the remaining object names still matches their
    // position. Deleting a box also deletes its two labels, which are its children.
    while (m_cells.size() > items.size())
        delete m_cells.takeLast().box;
    while (m_cells.size() < items.size()) {
        const auto index = m_cells.size();
        // The three widgets start without a parent; adding the labels to `column` and the box to
        // `m_row` hands over their ownership.
        Cell cell{new QWidget, new TextLabel, new TextLabel};
        auto *column = new QVBoxLayout(cell.box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        cell.label->setObjectName(QStringLiteral("summaryLabel%1").arg(index));
        cell.label->setFont(theme.font(m_style.labelRole));
        cell.label->setAlignment(Qt::AlignHCenter);
        setLabelColor(cell.label, m_style.label);
        cell.value->setObjectName(QStringLiteral("summaryValue%1").arg(index));
        cell.value->setFont(theme.figureFont(m_style.valueRole, m_style.valueWeight));
        cell.value->setAlignment(Qt::AlignHCenter);
        column->addWidget(cell.label);
        column->addWidget(cell.value);
        // Equal stretch on every cell gives each item the same share, centred in it.
        m_row->addWidget(cell.box, 1);
        m_cells.append(cell);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SummaryItem &item = items.at(i);
        m_cells[i].label->setText(item.label);
        m_cells[i].value->setText(item.value);
        // Set on every update, because a reused cell would otherwise keep the colour of its
        // previous item when the new one has none.
        setLabelColor(m_cells[i].value, item.color.value_or(m_style.value));
    }
}

QString SummaryBar::valueText(qsizetype index) const
{
    // The index is signed, so both ends are checked; outside the range the result is a null
    // string.
    return index >= 0 && index < m_cells.size() ? m_cells.at(index).value->text() : QString();
}

QColor SummaryBar::valueColor(qsizetype index) const
{
    return index >= 0 && index < m_cells.size() ? labelColor(m_cells.at(index).value) : QColor();
}

void SummaryBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(strip, m_style.fill);
    // The hairline follows the bottom edge, inside the rounded corners.
    painter.setClipPath(strip);
    // One pixel high: in a strip 50 high it covers y from 49 to 50.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), m_style.hairline);
}
