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
};

// The sizes text comes in, named by what they are for. Screens ask for a role, never a size.
enum class TextRole {
    micro,    // 10 px: chart labels, tiny tags
    caption,  // 11 px: chips, footnotes, small hints
    small,    // 12 px: field labels, secondary lines, list captions
    label,    // 13 px: figure-row labels, buttons of dialogs, notices
    body,     // 14 px: normal text, list rows, inputs
    emphasis, // 15 px: card titles, sheet rows
    subtitle, // 16 px: dialog titles, section heads
    heading,  // 18 px: header bar titles, large figures
    title,    // 22 px: screen titles of the start-up screens
    display,  // 24 px: the largest figure or logo text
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
    int fontPx;
    bool bold;
};

struct ButtonStyle
{
    QColor fill;
    QColor text;
    int fontPx;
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
    int titlePx;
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
    int radius;
    int labelPx;
    int hintPx;
    int height;
};

struct TabBarStyle
{
    QColor fill;
    QColor hairline;
    QColor selected;
    QColor unselected;
    int labelPx;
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
    int fontPx;
    int radius;
    int durationMs; // how long a notice stays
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
    CardStyle card;            // cards, key rows, tiles
    ChipStyle neutralChip;     // account chips and interval chips
    ButtonStyle primaryButton; // full-width main actions ("Sign in", "Save")
    HeaderBarStyle headerBar;  // the bar at the top of every screen
    TextFieldStyle textField;  // every text field and drop-down box
    TabBarStyle tabBar;        // the bottom tab bar of the main screen
    NoticeStyle notice;        // the transient notice above the bottom edge
    CaptchaStyle captcha;      // the captcha preview of the login screen
    int dialogRadius;          // confirmation dialogs and the top corners of sheets
    int animationMs;           // cross-fades between screens and theme changes

    // A chip in a role colour on the same colour at `alpha` (exchange tags, section heads).
    [[nodiscard]] ChipStyle tintChip(const QColor &role, qreal alpha, int fontPx = 11) const;

    // Inter for text, with a CJK face for the Chinese texts and the system face last.
    [[nodiscard]] QFont font(TextRole role, QFont::Weight weight = QFont::Normal) const;
    // The monospace face every figure and masked key is drawn in.
    [[nodiscard]] QFont figureFont(TextRole role, QFont::Weight weight = QFont::Normal) const;

    // The same faces at a size that no role names (component styles carry their own sizes).
    [[nodiscard]] QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal) const;
    [[nodiscard]] QFont monoFont(int pixelSize, QFont::Weight weight = QFont::Normal) const;

    // Style sheets for the widgets Qt draws itself, generated from the tokens above.
    [[nodiscard]] QString textFieldSheet() const;
    [[nodiscard]] QString primaryButtonSheet() const;
    [[nodiscard]] QString flatButtonSheet(const QColor &text, int fontPx) const;
    [[nodiscard]] QString scrollAreaSheet() const;
    // The list a drop-down opens: bar colour, hairline frame, roomy rows, the current one tinted.
    [[nodiscard]] QString dropDownListSheet() const;

    // Installs palette, style, locale and default font on the application.
    void apply(QApplication &app) const;

private:
    AppTheme();
};
