/*
 * Fills one constant set of colours, sizes and fonts from the dark theme, on the first call of
 * get, and hands out a reference to it from then on. The first block of assignments covers the
 * header, cards and lists, the second the form with its fields, notes and switches. Colours come
 * from theme roles, many of them as a translucent white, while sizes are fixed here.
 */
#include "app/theme/whaleoi_style.h"

const WhaleOIStyle &WhaleOIStyle::get()
{
    // A function-local static is initialised once, even with several threads calling, and lives
    // until the program ends, so callers may keep the reference. Later changes to the theme would
    // not reach it.
    static const WhaleOIStyle style = [] {
        const AppTheme &theme = AppTheme::dark();
        const ColorRoles &c = theme.colors;
        // The palette's white reaches the roles only as the colour drawn on accent fills.
        const QColor &white = c.onAccent;
        WhaleOIStyle s;
        s.background = c.chartPanel;
        // Copies the theme's header first and then adjusts single fields. The copy has to stay in
        // front, or it would overwrite the adjustments; the theme's own header is not affected.
        s.headerBar = theme.headerBar;
        s.headerBar.fill = c.chartPanel;
        // With the bar filled like the screen background, hiding the hairline lets the two merge
        // into one surface.
        s.headerBar.hairline = Qt::transparent;
        s.headerBar.title = white;
        s.headerBar.icon = withAlpha(white, 0.70);
        s.headerBar.iconPx = 20;
        s.card = c.panelCard;
        s.cardRadius = 12;
        s.cardPadding = 16;
        s.cardGap = 12;
        s.listMargin = 12;
        s.strong = white;
        s.muted = withAlpha(white, 0.54);
        // Results use the rise and fall roles, whereas the form's warning further down uses the
        // separate loss role, so changing one does not change the other.
        s.profit = c.rise;
        s.loss = c.fall;
        s.count = c.figureBlue;
        s.statFill = withAlpha(white, 0.03);
        s.statRadius = 6;
        s.innerFill = withAlpha(c.shade, 0.26);
        s.innerRadius = 6;
        s.chipAlpha = 0.20;
        s.chipRadius = 4;
        s.emptyTop = 40;
        s.cardTitleFont = theme.font(TextRole::body, QFont::DemiBold);
        s.statLabelFont = theme.font(TextRole::caption);
        s.statValueFont = theme.figureFont(TextRole::emphasis, QFont::DemiBold);
        s.splitFont = theme.figureFont(TextRole::label);
        s.splitSepFont = theme.font(TextRole::label);
        s.chipFont = theme.font(TextRole::micro);
        s.symbolFont = theme.font(TextRole::emphasis, QFont::DemiBold);
        s.resultFont = theme.figureFont(TextRole::emphasis, QFont::DemiBold);
        s.timeFont = theme.font(TextRole::small);
        s.innerFont = theme.font(TextRole::caption);
        s.innerFigureFont = theme.figureFont(TextRole::caption);
        s.emptyFont = theme.font(TextRole::body);

        s.formMargin = 16;
        s.rowGap = 16;
        s.fadeRowGap = 12;
        s.fieldHeight = 36;
        s.fieldRadius = 6;
        s.fieldWidth = 80;
        s.unitGap = 8;
        s.noteRadius = 10;
        s.noteIconPx = 18;
        s.sectionText = c.text;
        s.rowLabel = c.mutedText;
        s.unitText = c.dimText;
        s.noteText = c.mutedText;
        // Each note pairs an 8 % fill with an icon in the same role at full strength; change the
        // role in both lines of a pair together.
        s.infoFill = withAlpha(c.accent, 0.08);
        s.infoIcon = c.accent;
        s.warnFill = withAlpha(c.loss, 0.08);
        s.warnIcon = c.loss;
        s.fieldBorder = c.hairline;
        s.fieldFocus = c.accent;
        s.fieldText = c.text;
        s.switchOn = c.accent;
        s.switchOff = c.inputFill;
        s.switchKnob = c.onAccent;
        s.sectionFont = theme.font(TextRole::body, QFont::DemiBold);
        s.rowLabelFont = theme.font(TextRole::label);
        s.unitFont = theme.font(TextRole::label);
        s.fieldFont = theme.figureFont(TextRole::body);
        s.noteFont = theme.font(TextRole::small);
        s.noteLineHeight = 1.6;
        return s;
    }();
    return style;
}
