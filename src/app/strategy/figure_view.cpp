#include "app/strategy/figure_view.h"

#include "app/strategy/detail_parts.h"
#include "app/widgets/stat_row.h"

#include <QLabel>

QColor toneColour(const ColorRoles &c, FigureTone tone)
{
    switch (tone) {
    case FigureTone::plain:
        return c.text;
    case FigureTone::dim:
        return c.dimText;
    case FigureTone::accent:
        return c.accent;
    case FigureTone::profit:
        return c.profit;
    case FigureTone::loss:
        return c.loss;
    }
    return c.text;
}

void showFigure(QLabel *label, const Figure &figure)
{
    label->setText(figure.text);
    setLabelColor(label, toneColour(AppTheme::dark().colors, figure.tone));
}

void showFigure(const StatCard *card, const QString &row, const Figure &figure)
{
    card->set(row, figure.text, toneColour(AppTheme::dark().colors, figure.tone));
}

SummaryItem summaryItem(const QString &label, const Figure &figure)
{
    return {label, figure.text, toneColour(AppTheme::dark().colors, figure.tone)};
}
