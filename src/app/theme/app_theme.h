// The one dark theme of the window: raw palette, the colour roles the screens name, the fonts,
// and the small component styles built from the roles.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

// A colour of the theme at another opacity (0..1): how tints are derived from a role.
[[nodiscard]] QColor withAlpha(const QColor &colour, qreal alpha);

// The colours the product names. Screens use these, never the palette underneath.
struct ColorRoles
{
    QColor background;    // window background of every screen
    QColor bar;           // header bars, bottom tab bar, dialog and sheet backgrounds
    QColor card;          // cards, list rows, tiles
    QColor inputFill;     // filled text fields and drop-down boxes
    QColor hairline;      // dividers, card borders, unfocused field borders
    QColor accent;        // spinners, focused fields, selected tab, primary buttons, selection
    QColor violet;        // second stop of the brand gradient (logo, avatar)
    QColor text;          // normal text and titles
    QColor mutedText;     // labels, secondary text, header icons
    QColor dimText;       // hints, placeholders, unselected tabs, empty-list texts, footnotes
    QColor profit;        // positive amounts, running state, success marks
    QColor loss;          // negative amounts, errors, destructive actions
    QColor amber;         // Binance tags, edit actions, highlighted statistics
    QColor successNotice; // background of the success notice
    QColor binanceYellow; // Binance section heads on the API keys screen
    QColor onAccent;      // text and icons on accent or notice backgrounds
    QColor onAmber;       // text and icons on amber fills (Binance edit and paging buttons)
    QColor scrim;         // the veil behind dialogs and sheets

    // Colours of the charts only.
    QColor chartPanel;  // fill of a chart card, under its translucency
    QColor rise;        // chart bars that go up, short liquidations
    QColor fall;        // chart bars that go down, long liquidations
    QColor strongRise;  // DI bars above the upper reference line
    QColor strongFall;  // DI bars at or below the lower reference line
    QColor trend;       // the regression line, its text and the ring round the latest point
    QColor priceLine;   // the price line, its legend and its axis labels
    QColor oldestPoint; // the oldest point of a scatter chart
    QColor newestPoint; // the newest point of a scatter chart
    QColor noDataText;  // "数据不足" and the other texts of a chart without data

    // Colours of the Whale OI screens, which sit on the chart panel colour.
    QColor panelCard;  // their cards (statistics, closed trades)
    QColor figureBlue; // counts in their statistics
    QColor shade;      // black, darkening boxes inside their cards
    QColor signal;     // an armed automatic entry and the spike that armed it
};

// The sizes text comes in, named by what they are for. Screens ask for a role, never a size.
enum class TextRole {
    axis,        //  9 px: axis labels of the charts
    micro,       // 10 px: chart legends and notes, tab bar labels
    caption,     // 11 px: chips, summary labels, secondary lines of rows, statistic labels
    small,       // 12 px: secondary lines, list captions, masked keys, chart titles
    label,       // 13 px: field labels, subtitles, status lines, the error box
    body,        // 14 px: normal text, list rows, inputs, buttons, notices, statistic figures
    emphasis,    // 15 px: sheet rows, menu rows, coin names
    subtitle,    // 16 px: header bar titles, sheet titles, the profile name
    dialogTitle, // 17 px: the title of a confirmation dialog
    heading,     // 18 px: screen headings, update dialog titles, summary figures
    title,       // 22 px: the product name on the login screen
    display,     // 24 px: the captcha code
    keyFigure,   // 30 px: the one figure a screen is about (the current funding rate)
};

// The pixel size of a text role.
[[nodiscard]] int textRolePx(TextRole role);

struct CardStyle
{
    QColor fill;
    QColor border;
    int radius;
};

struct ChipStyle
{
    QColor text;
    QColor fill;
    QColor border; // transparent when the chip has none
    TextRole role; // caption for every chip of the theme
    bool bold;
};

struct ButtonStyle
{
    QColor fill;
    QColor text;
    TextRole role;
    int height;
    int radius;
};

struct HeaderBarStyle
{
    QColor fill;
    QColor hairline;
    QColor title;
    QColor icon;
    int height;
    TextRole titleRole;
    int iconPx;
};

struct TextFieldStyle
{
    QColor fill;
    QColor border;
    QColor focusBorder;
    QColor text;
    QColor label;
    QColor hint;
    QColor selection; // background of selected text
    int radius;
    TextRole labelRole; // the label above a field
    TextRole inputRole; // what is typed and the hint
    int height;
};

struct TabBarStyle
{
    QColor fill;
    QColor hairline;
    QColor selected;
    QColor unselected;
    TextRole labelRole;
    int iconPx;
    int selectedIconPx;
    int itemWidth;
    int height;
};

struct NoticeStyle
{
    QColor successFill;
    QColor errorFill;
    QColor text;
    TextRole textRole;
    int radius;
    int durationMs; // how long a notice stays
};

// The strip of large figures above a list and inside a detail screen.
struct SummaryBarStyle
{
    QColor fill;
    QColor hairline; // along the bottom edge
    QColor label;
    QColor value; // a figure that has no colour of its own
    TextRole labelRole;
    TextRole valueRole;                      // in the figure face
    QFont::Weight valueWeight = QFont::Bold; // the Whale OI totals are semi-bold
};

// One label/value line of the statistics cards.
struct StatRowStyle
{
    QColor label;
    QColor value; // a figure that has no colour of its own
    QColor rule;  // the hairline above a row that asks for one
    TextRole labelRole;
};

// The line that says a screen's figures are stale: under its refresh bar, or at the top of a
// detail screen's body.
struct StaleMarkerStyle
{
    QColor text;
    TextRole role;
    int hPadding;
    int vPadding;
};

// The ring drawn round the widget that keyboard focus reached (a card, a row, a button).
struct FocusRingStyle
{
    QColor colour;
    qreal width;
    int radius; // for widgets that do not give a shape of their own
};

// The captcha picture the login screen draws itself: a light panel, dark text, coloured decoys.
struct CaptchaStyle
{
    QColor panel;
    QColor text;
    QColor decoyGrey;
    QColor decoyBlue;
    QColor decoyRed;
    int radius;
};

class AppTheme final
{
public:
    // The only theme of the window.
    [[nodiscard]] static const AppTheme &dark();

    ColorRoles colors;
    CardStyle card;             // cards, key rows, tiles
    ChipStyle neutralChip;      // account chips and interval chips
    ButtonStyle primaryButton;  // full-width main actions ("Sign in", "Save")
    ButtonStyle signOutButton;  // the outlined "退出登录" of the me screen
    HeaderBarStyle headerBar;   // the bar at the top of every screen
    TextFieldStyle textField;   // every text field and drop-down box
    TabBarStyle tabBar;         // the bottom tab bar of the main screen
    NoticeStyle notice;         // the transient notice above the bottom edge
    SummaryBarStyle summaryBar; // the figures above the grid list and in the grid detail
    StatRowStyle statRow;       // the label/value lines of the detail screens
    CaptchaStyle captcha;       // the captcha preview of the login screen
    FocusRingStyle focusRing;   // round whatever Tab or Shift+Tab moved the focus to
    int dialogRadius;           // confirmation dialogs and the top corners of sheets
    int animationMs;            // cross-fades between screens and theme changes
    int contentMaxWidth;        // the widest the column of screens grows; wider windows centre it

    // "数据已过期，最后更新 …" under the refresh bar (or a detail screen's header) of the screens
    // that reload by themselves
    StaleMarkerStyle staleMarker;

    // A chip in a role colour on the same colour at `alpha` (exchange tags, section heads).
    [[nodiscard]] ChipStyle tintChip(const QColor &role, qreal alpha,
                                     TextRole text = TextRole::caption) const;

    // Inter for text, with a CJK face for the Chinese texts and the system face last.
    [[nodiscard]] QFont font(TextRole role, QFont::Weight weight = QFont::Normal) const;
    // The monospace face every figure and masked key is drawn in.
    [[nodiscard]] QFont figureFont(TextRole role, QFont::Weight weight = QFont::Normal) const;

    // Installs palette, style, locale and default font on the application.
    void apply(QApplication &app) const;

private:
    AppTheme();
    // The faces of font() and figureFont() at a pixel size.
    [[nodiscard]] QFont textFont(int pixelSize, QFont::Weight weight) const;
    [[nodiscard]] QFont monoFont(int pixelSize, QFont::Weight weight) const;
};
