/*
 * Lays out a label and a figure in one row, pushed apart by a stretch, and paints a one-pixel rule
 * above them on request. The full constructor sets fonts, style and layout once, then passes the
 * figure to setValue, the same path later updates take. Colours are held in the labels' palettes,
 * so valueColor() reads back what is shown.
 */
#include "app/widgets/stat_row.h"

#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

void setLabelColor(QLabel *label, const QColor &colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QColor labelColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

StatRow::StatRow(const QString &label, const QString &value, Options options, QWidget *parent)
    : QWidget(parent)
    , m_label(new TextLabel(label))
    , m_value(new TextLabel)
    , m_style(options.style)
    , m_topRule(options.topRule)
{
    const AppTheme &theme = AppTheme::dark();
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(12);
    m_label->setObjectName(QStringLiteral("statLabel"));
    m_label->setFont(theme.font(m_style.labelRole, options.bold ? QFont::DemiBold : QFont::Normal));
    setLabelColor(m_label, m_style.label);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setFont(theme.figureFont(options.valueRole, QFont::DemiBold));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The labels were created without a parent; adding them to this widget's layout makes the row
    // their owner.
    line->addWidget(m_label);
    line->addStretch(1);
    line->addWidget(m_value);
    setValue(value, options.valueColor);
}

StatRow::StatRow(const QString &label, const QString &value, QWidget *parent)
    : StatRow(label, value, Options{}, parent)
{}

// Leaving the colour out does not keep the previous one: it returns the figure to m_style.value.
void StatRow::setValue(const QString &value, std::optional<QColor> colour)
{
    m_value->setText(value);
    setLabelColor(m_value, colour.value_or(m_style.value));
}

QString StatRow::value() const
{
    return m_value->text();
}

QColor StatRow::valueColor() const
{
    return labelColor(m_value);
}

void StatRow::paintEvent(QPaintEvent *)
{
    if (!m_topRule)
        return;
    // The rule lies at y 0, inside the 8-pixel top margin, so it stays clear of the labels.
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), m_style.rule);
}
