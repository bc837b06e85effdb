#include "app/widgets/drop_down.h"

#include "app/theme/app_theme.h"
#include "app/theme/icons.h"

#include <QPainter>

DropDown::DropDown(QWidget *parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void DropDown::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // Style sheets drop the platform arrow; the theme's own is drawn over the box instead.
    constexpr int px = 20;
    QPainter painter(this);
    painter.drawPixmap(width() - px - 10, (height() - px) / 2,
                       iconPixmap(IconGlyph::ArrowDown, AppTheme::dark().colors.mutedText, px));
}
