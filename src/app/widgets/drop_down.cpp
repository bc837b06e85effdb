#include "app/widgets/drop_down.h"

#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

DropDown::DropDown(QWidget *parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The list it opens follows the theme too. The style's own menu-like rows would ignore the
    // list's style sheet, so the rows are drawn as plain items.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setStyleSheet(dropDownListSheet(AppTheme::dark().colors));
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
