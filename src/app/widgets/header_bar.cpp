/*
 * Lays out one row: a spacer or back arrow, then the title or a leading widget, then the actions.
 * The item at index 0 is the spacer until showBackButton swaps it for the arrow, so nothing else
 * may be inserted in front of it. The background and bottom hairline are painted by the bar
 * itself, under its children.
 */
#include "app/widgets/header_bar.h"

#include "app/theme/app_theme.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QPainter>

HeaderBar::HeaderBar(QWidget *parent)
    : HeaderBar(AppTheme::dark().headerBar, parent)
{}

HeaderBar::HeaderBar(const HeaderBarStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_layout(new QHBoxLayout(this))
    , m_actions(new QHBoxLayout)
    , m_title(new ElidedLabel)
{
    setObjectName(QStringLiteral("headerBar"));
    setFixedHeight(style.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bottom margin of 1 keeps the children off the hairline row that paintEvent draws.
    m_layout->setContentsMargins(8, 0, 8, 1);
    m_layout->setSpacing(4);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setFont(AppTheme::dark().font(style.titleRole, QFont::DemiBold));
    m_title->setColor(style.title);
    // Replaces the label's Preferred width so the title takes the free space, pushing the actions
    // to the right and giving setTitle's alignment room to act.
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_title, 1);
    m_actions->setSpacing(2);
    m_layout->addLayout(m_actions);
}

IconButton *HeaderBar::showBackButton(std::optional<int> iconPx)
{
    // Later calls return the existing arrow and ignore iconPx; taking index 0 out again would
    // delete the wrong item.
    if (m_back)
        return m_back;
    m_back = new IconButton(IconGlyph::Back, m_style.icon, iconPx.value_or(m_style.iconPx), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Back"));
    // The back arrow replaces the spacing in front of the title.
    delete m_layout->takeAt(0);
    m_layout->insertWidget(0, m_back);
    connect(m_back, &QToolButton::clicked, this, &HeaderBar::backRequested);
    return m_back;
}

void HeaderBar::setTitle(const QString &title, Qt::Alignment alignment)
{
    m_title->setText(title);
    m_title->setAlignment(alignment | Qt::AlignVCenter);
    m_title->show();
}

QString HeaderBar::title() const
{
    return m_title->text();
}

void HeaderBar::setLeading(QWidget *widget)
{
    // The title is hidden but stays in the layout, where it marks the insertion point: with the
    // title at index 1, the widget takes 1 and the title moves to 2. A later setTitle shows it
    // again beside the widget.
    m_title->hide();
    const int index = m_layout->indexOf(m_title);
    // Absolute: a leading widget that draws itself right to left must still sit at the left.
    m_layout->insertWidget(index, widget, 1, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
}

IconButton *HeaderBar::addAction(IconGlyph glyph, const QString &objectName)
{
    auto *button = new IconButton(glyph, m_style.icon, m_style.iconPx, this);
    button->setObjectName(objectName);
    m_actions->addWidget(button);
    return button;
}

void HeaderBar::addActionWidget(QWidget *widget)
{
    m_actions->addWidget(widget);
}

void HeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.fill);
    // Drawn after the fill, which would otherwise cover it; in a bar 56 high it is the row at y
    // 55.
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_style.hairline);
}
