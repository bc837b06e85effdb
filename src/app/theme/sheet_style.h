// The look and the heights of a bottom sheet that the user drags by its handle.
#pragma once

#include "app/theme/app_theme.h"

#include <QMargins>
#include <QSize>

struct DraggableSheetStyle
{
    CardStyle panel; // the radius rounds the top corners only
    QColor handle;
    QSize handleSize;
    QFont titleFont;
    QColor title;
    QMargins margins; // around the handle, the title and the body
    int titleGap;     // between the handle and the title, and the title and the body
    int maxWidth;     // on a wide window the sheet stays this wide, centred
};

// Shares of the window's height.
struct SheetHeights
{
    qreal lowest = 0.5;
    qreal highest = 0.9;
    qreal initial = 0.7;
};
