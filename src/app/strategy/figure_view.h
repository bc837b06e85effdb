// How the window shows a figure the core computed: its tone as a theme colour, on a label, on a
// row of a statistics card or in a summary bar.
#pragma once

#include "core/presentation/figure.h"
#include "app/theme/app_theme.h"
#include "app/widgets/summary_bar.h"

#include <QColor>

class QLabel;
class StatCard;

[[nodiscard]] QColor toneColour(const ColorRoles &roles, FigureTone tone);

// The figure's text on `label`, in the colour of its tone.
void showFigure(QLabel *label, const Figure &figure);
// The figure on the row `row` of `card`; a card without that row ignores it.
void showFigure(const StatCard *card, const QString &row, const Figure &figure);
// One item of a summary bar: `label` over the figure.
[[nodiscard]] SummaryItem summaryItem(const QString &label, const Figure &figure);
