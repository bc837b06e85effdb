/*
 * Turns raw ARGB constants into colour roles, and the roles into small component styles, all held
 * by one theme object that is built on first use and handed out as a const reference. The styles
 * keep copies of the role colours, so the roles have to be filled in before them. Fonts are made
 * on request, from a pixel size looked up by text role and a shared list of families. At start-up,
 * apply() carries the same roles into Qt's own palette, so stock widgets match those painted from
 * the styles.
 */
#include "app/theme/app_theme.h"

#include "app/theme/style_sheets.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>

namespace {

// The raw palette. Only the roles below read these.
namespace palette {
// A QRgb is laid out as 0xAARRGGBB. The leading FF makes a colour opaque; a six-digit value
// without it would have alpha 0 and be invisible once read by QColor::fromRgba().
constexpr QRgb ink950 = 0xFF0D1117;
constexpr QRgb ink900 = 0xFF161B22;
constexpr QRgb slate800 = 0xFF1A2233;
constexpr QRgb slate780 = 0xFF1C2333;
// Alpha 0x0F is 15 of 255, so this is white at about 6 percent and takes on the tone of whatever
// it is drawn over.
constexpr QRgb whiteHairline = 0x0FFFFFFF;
constexpr QRgb blue400 = 0xFF58A6FF;
constexpr QRgb violet500 = 0xFF8B5CF6;
constexpr QRgb grey100 = 0xFFE6EDF3;
constexpr QRgb grey400 = 0xFF8B949E;
constexpr QRgb grey600 = 0xFF484F58;
constexpr QRgb green500 = 0xFF3FB950;
constexpr QRgb red400 = 0xFFF85149;
constexpr QRgb amber500 = 0xFFD29922;
constexpr QRgb jade600 = 0xFF228B62;
constexpr QRgb yellow400 = 0xFFF0B90B;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb paper = 0xFFF8F8F8;
constexpr QRgb ink = 0xFF222222;
constexpr QRgb graphite = 0xFF444444;
constexpr QRgb cobalt = 0xFF0055AA;
constexpr QRgb crimson = 0xFFAA0000;
constexpr QRgb night = 0xFF0F0F19;
constexpr QRgb green400 = 0xFF22C55E;
constexpr QRgb red500 = 0xFFEF4444;
constexpr QRgb mint300 = 0xFF69F0AE;
constexpr QRgb red300 = 0xFFFF5252;
constexpr QRgb cyan400 = 0xFF22D3EE;
constexpr QRgb orange500 = 0xFFF59E0B;
constexpr QRgb indigo500 = 0xFF6366F1;
constexpr QRgb seafoam = 0xFFA9DEC9;
constexpr QRgb grey500 = 0xFF9E9E9E;
constexpr QRgb slate850 = 0xFF1E1E28;
constexpr QRgb blue500 = 0xFF3B82F6;
constexpr QRgb amber400 = 0xFFFBBF24;
} // namespace palette

// The order is the order of preference. Qt also goes down the list for a single glyph the earlier
// faces lack, which is how Latin letters can come from Inter and Chinese ones from a CJK face in
// the same string.
const QStringList &textFamilies()
{
    // Built once, on the first call, and shared by each font made afterwards. Being static also
    // keeps the returned reference valid.
    static const QStringList families{QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Sans SC"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("sans-serif")};
    return families;
}

// The generic name comes first, so the system's own choice of fixed-width face wins where that
// name resolves. The named faces are fallbacks, and the CJK face at the end supplies Chinese
// glyphs.
const QStringList &monoFamilies()
{
    static const QStringList families{
        QStringLiteral("monospace"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("SF Mono"),   QStringLiteral("Cascadia Code"),
        QStringLiteral("Consolas"),  QStringLiteral("Noto Sans CJK SC")};
    return families;
}

} // namespace

// Replaces the opacity of the colour, it does not multiply it: the hairline, at about 6 percent,
// passed with 0.5 comes back at 50 percent, not 3.
QColor withAlpha(const QColor &colour, qreal alpha)
{
    QColor out = colour;
    // QColor rejects an alpha outside 0 to 1, so the value is bounded first: 1.2 gives an opaque
    // colour and -0.1 a fully transparent one.
    out.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
    return out;
}

const AppTheme &AppTheme::dark()
{
    // Constructed on the first call; C++ guarantees that this happens once even if several threads
    // arrive together. The constructor sets only colours, numbers and enum values, no fonts, so it
    // does not depend on a running QApplication.
    static const AppTheme theme;
    return theme;
}

AppTheme::AppTheme()
{
    // Designated initialisers must follow the order in which ColorRoles declares its members. A
    // role left out here still compiles and becomes an invalid QColor, so a new role needs its
    // line in this list.
    colors = ColorRoles{
        .background = QColor::fromRgba(palette::ink950),
        .bar = QColor::fromRgba(palette::ink900),
        .card = QColor::fromRgba(palette::slate800),
        .inputFill = QColor::fromRgba(palette::slate780),
        .hairline = QColor::fromRgba(palette::whiteHairline),
        .accent = QColor::fromRgba(palette::blue400),
        .violet = QColor::fromRgba(palette::violet500),
        .text = QColor::fromRgba(palette::grey100),
        .mutedText = QColor::fromRgba(palette::grey400),
        .dimText = QColor::fromRgba(palette::grey600),
        .profit = QColor::fromRgba(palette::green500),
        .loss = QColor::fromRgba(palette::red400),
        .amber = QColor::fromRgba(palette::amber500),
        .successNotice = QColor::fromRgba(palette::jade600),
        .binanceYellow = QColor::fromRgba(palette::yellow400),
        .onAccent = QColor::fromRgba(palette::white),
        .onAmber = QColor::fromRgba(palette::black),
        .scrim = withAlpha(QColor::fromRgba(palette::black), 0.55),
        .chartPanel = QColor::fromRgba(palette::night),
        .rise = QColor::fromRgba(palette::green400),
        .fall = QColor::fromRgba(palette::red500),
        .strongRise = QColor::fromRgba(palette::mint300),
        .strongFall = QColor::fromRgba(palette::red300),
        .trend = QColor::fromRgba(palette::cyan400),
        .priceLine = QColor::fromRgba(palette::orange500),
        .oldestPoint = QColor::fromRgba(palette::indigo500),
        .newestPoint = QColor::fromRgba(palette::seafoam),
        .noDataText = QColor::fromRgba(palette::grey500),
        .panelCard = QColor::fromRgba(palette::slate850),
        .figureBlue = QColor::fromRgba(palette::blue500),
        .shade = QColor::fromRgba(palette::black),
        .signal = QColor::fromRgba(palette::amber400),
    };
    // From here on the styles copy their colours out of the finished roles. A later change to a
    // role would not reach a style that has already been filled.
    const ColorRoles &c = colors;
    card = CardStyle{.fill = c.card, .border = c.hairline, .radius = 12};
    neutralChip = ChipStyle{.text = c.mutedText,
                            .fill = c.inputFill,
                            .border = c.hairline,
                            .role = TextRole::caption,
                            .bold = false};
    primaryButton = ButtonStyle{
        .fill = c.accent, .text = c.onAccent, .role = TextRole::body, .height = 48, .radius = 8};
    // Transparent: the outline and the tint under the pointer come from the text colour.
    signOutButton = ButtonStyle{.fill = Qt::transparent,
                                .text = c.loss,
                                .role = TextRole::emphasis,
                                .height = 46,
                                .radius = 10};
    headerBar = HeaderBarStyle{.fill = c.bar,
                               .hairline = c.hairline,
                               .title = c.text,
                               .icon = c.mutedText,
                               .height = 48,
                               .titleRole = TextRole::subtitle,
                               .iconPx = 18};
    // The selection is a 35 percent tint of the accent, so the field's fill shows through it. The
    // application palette set in apply() uses the opaque accent for its highlight instead.
    textField = TextFieldStyle{.fill = c.inputFill,
                               .border = c.hairline,
                               .focusBorder = c.accent,
                               .text = c.text,
                               .label = c.mutedText,
                               .hint = c.dimText,
                               .selection = withAlpha(c.accent, 0.35),
                               .radius = 8,
                               .labelRole = TextRole::label,
                               .inputRole = TextRole::body,
                               .height = 46};
    tabBar = TabBarStyle{.fill = c.bar,
                         .hairline = c.hairline,
                         .selected = c.accent,
                         .unselected = c.dimText,
                         .labelRole = TextRole::micro,
                         .iconPx = 18,
                         .selectedIconPx = 20,
                         .itemWidth = 84,
                         .height = 58};
    // One text colour serves both fills, so a change to either the success or the error colour has
    // to stay readable under onAccent.
    notice = NoticeStyle{.successFill = c.successNotice,
                         .errorFill = c.loss,
                         .text = c.onAccent,
                         .textRole = TextRole::body,
                         .radius = 8,
                         .durationMs = 4000};
    summaryBar = SummaryBarStyle{.fill = c.bar,
                                 .hairline = c.hairline,
                                 .label = c.dimText,
                                 .value = c.text,
                                 .labelRole = TextRole::caption,
                                 .valueRole = TextRole::heading};
    statRow = StatRowStyle{
        .label = c.mutedText, .value = c.text, .rule = c.hairline, .labelRole = TextRole::body};
    staleMarker =
        StaleMarkerStyle{.text = c.amber, .role = TextRole::small, .hPadding = 16, .vPadding = 4};
    // These colours come straight from the raw palette, not from roles: the panel is light, with
    // dark text, so the roles made for dark surfaces do not fit it.
    captcha = CaptchaStyle{.panel = QColor::fromRgba(palette::paper),
                           .text = QColor::fromRgba(palette::ink),
                           .decoyGrey = QColor::fromRgba(palette::graphite),
                           .decoyBlue = QColor::fromRgba(palette::cobalt),
                           .decoyRed = QColor::fromRgba(palette::crimson),
                           .radius = 8};
    focusRing = FocusRingStyle{.colour = c.accent, .width = 2, .radius = 8};
    dialogRadius = 14;
    animationMs = 200;
    // Cards, forms and charts are laid out for a phone's width; on a large window a column about
    // twice that wide keeps figures next to their labels instead of a screen's width apart.
    contentMaxWidth = 800;
}

// Text and fill share one hue: the text keeps the role colour as given, and the fill is that
// colour with its opacity set to `alpha`. Amber at 0.12, for example, gives amber text on amber
// with an alpha of about 31 of 255. Unlike neutralChip, the result is bold and has no visible
// border.
ChipStyle AppTheme::tintChip(const QColor &role, qreal alpha, TextRole text) const
{
    return ChipStyle{.text = role,
                     .fill = withAlpha(role, alpha),
                     .border = Qt::transparent,
                     .role = text,
                     .bold = true};
}

int textRolePx(TextRole role)
{
    // There is no default case, so a compiler that checks enum switches can point out a role added
    // to TextRole without a size here.
    switch (role) {
    case TextRole::axis:
        return 9;
    case TextRole::micro:
        return 10;
    case TextRole::caption:
        return 11;
    case TextRole::small:
        return 12;
    case TextRole::label:
        return 13;
    case TextRole::body:
        return 14;
    case TextRole::emphasis:
        return 15;
    case TextRole::subtitle:
        return 16;
    case TextRole::dialogTitle:
        return 17;
    case TextRole::heading:
        return 18;
    case TextRole::title:
        return 22;
    case TextRole::display:
        return 24;
    case TextRole::keyFigure:
        return 30;
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer; it gets the
    // size of body text.
    return 14;
}

// The role decides only the size and the caller the weight: TextRole::small with DemiBold gives a
// 12 px semi-bold face.
QFont AppTheme::font(TextRole role, QFont::Weight weight) const
{
    return textFont(textRolePx(role), weight);
}

QFont AppTheme::figureFont(TextRole role, QFont::Weight weight) const
{
    return monoFont(textRolePx(role), weight);
}

// Sizes are set in pixels, not points, so text keeps its proportion to the bar heights and
// paddings, which are pixel values too.
QFont AppTheme::textFont(int pixelSize, QFont::Weight weight) const
{
    QFont font;
    font.setFamilies(textFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The hint guides Qt's choice of a substitute when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont AppTheme::monoFont(int pixelSize, QFont::Weight weight) const
{
    QFont font;
    font.setFamilies(monoFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleHint(QFont::Monospace);
    // Asks the font matcher for equal advance widths as well, so digits stay in columns even when
    // a substitute face is picked.
    font.setFixedPitch(true);
    return font;
}

void AppTheme::apply(QApplication &app) const
{
    // English (United States) only: Qt's own texts stay English whatever the system says.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // create() returns null for a style name it does not know, and the application then keeps its
    // current style. setStyle() takes ownership of the object. The style goes in before the
    // palette because switching styles can reset the application's colours.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    const ColorRoles &c = colors;
    QPalette p;
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike.
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.inputFill);
    p.setColor(QPalette::AlternateBase, c.card);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.dimText);
    p.setColor(QPalette::Button, c.bar);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, c.onAccent);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.onAccent);
    p.setColor(QPalette::ToolTipBase, c.bar);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::Mid, c.hairline);
    // These three must follow the calls above, which also fill the disabled group; placed earlier,
    // they would be overwritten and disabled text would look enabled.
    p.setColor(QPalette::Disabled, QPalette::Text, c.dimText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.dimText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.dimText);
    app.setPalette(p);
    app.setFont(font(TextRole::body));
}
