#include "app/theme/app_theme.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>

namespace {

// The raw palette. Only the roles below read these.
namespace palette {
constexpr QRgb ink950 = 0xFF0D1117;
constexpr QRgb ink900 = 0xFF161B22;
constexpr QRgb slate800 = 0xFF1A2233;
constexpr QRgb slate780 = 0xFF1C2333;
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
} // namespace palette

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

const QStringList &textFamilies()
{
    static const QStringList families{QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Sans SC"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("sans-serif")};
    return families;
}

const QStringList &monoFamilies()
{
    static const QStringList families{
        QStringLiteral("monospace"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("SF Mono"),   QStringLiteral("Cascadia Code"),
        QStringLiteral("Consolas"),  QStringLiteral("Noto Sans CJK SC")};
    return families;
}

} // namespace

QColor withAlpha(const QColor &colour, qreal alpha)
{
    QColor out = colour;
    out.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
    return out;
}

const AppTheme &AppTheme::dark()
{
    static const AppTheme theme;
    return theme;
}

AppTheme::AppTheme()
{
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
    };
    const ColorRoles &c = colors;
    card = CardStyle{.fill = c.card, .border = c.hairline, .radius = 12};
    neutralChip = ChipStyle{.text = c.mutedText,
                            .fill = c.inputFill,
                            .border = c.hairline,
                            .fontPx = 11,
                            .bold = false};
    primaryButton =
        ButtonStyle{.fill = c.accent, .text = c.onAccent, .fontPx = 14, .height = 48, .radius = 8};
    headerBar = HeaderBarStyle{.fill = c.bar,
                               .hairline = c.hairline,
                               .title = c.text,
                               .icon = c.mutedText,
                               .height = 48,
                               .titlePx = 16,
                               .iconPx = 18};
    textField = TextFieldStyle{.fill = c.inputFill,
                               .border = c.hairline,
                               .focusBorder = c.accent,
                               .text = c.text,
                               .label = c.mutedText,
                               .hint = c.dimText,
                               .radius = 8,
                               .labelPx = 13,
                               .hintPx = 14,
                               .height = 46};
    tabBar = TabBarStyle{.fill = c.bar,
                         .hairline = c.hairline,
                         .selected = c.accent,
                         .unselected = c.dimText,
                         .labelPx = 10,
                         .iconPx = 18,
                         .selectedIconPx = 20,
                         .itemWidth = 84,
                         .height = 58};
    notice = NoticeStyle{.successFill = c.successNotice,
                         .errorFill = c.loss,
                         .text = c.onAccent,
                         .fontPx = 14,
                         .radius = 8,
                         .durationMs = 4000};
    captcha = CaptchaStyle{.panel = QColor::fromRgba(palette::paper),
                           .text = QColor::fromRgba(palette::ink),
                           .decoyGrey = QColor::fromRgba(palette::graphite),
                           .decoyBlue = QColor::fromRgba(palette::cobalt),
                           .decoyRed = QColor::fromRgba(palette::crimson),
                           .radius = 8};
    dialogRadius = 14;
    animationMs = 200;
}

ChipStyle AppTheme::tintChip(const QColor &role, qreal alpha, int fontPx) const
{
    return ChipStyle{.text = role,
                     .fill = withAlpha(role, alpha),
                     .border = Qt::transparent,
                     .fontPx = fontPx,
                     .bold = true};
}

int textRolePx(TextRole role)
{
    switch (role) {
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
    case TextRole::heading:
        return 18;
    case TextRole::title:
        return 22;
    case TextRole::display:
        return 24;
    }
    return 14;
}

QFont AppTheme::font(TextRole role, QFont::Weight weight) const
{
    return textFont(textRolePx(role), weight);
}

QFont AppTheme::figureFont(TextRole role, QFont::Weight weight) const
{
    return monoFont(textRolePx(role), weight);
}

QFont AppTheme::textFont(int pixelSize, QFont::Weight weight) const
{
    QFont font;
    font.setFamilies(textFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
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
    font.setFixedPitch(true);
    return font;
}

QString AppTheme::textFieldSheet() const
{
    const TextFieldStyle &f = textField;
    // No "color" here: it would also repaint the hints, which keep the palette's dim colour.
    return QStringLiteral("QLineEdit, QComboBox { background: %1; border: 1px solid %2;"
                          " border-radius: %3px; padding: 0 12px; min-height: %4px;"
                          " font-size: %5px; selection-background-color: %6; }"
                          "QLineEdit { lineedit-password-character: 8226; }"
                          "QLineEdit:focus, QComboBox:focus { border-color: %7; }"
                          "QComboBox::drop-down { border: none; width: 28px; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
        .arg(rgba(f.fill), rgba(f.border))
        .arg(f.radius)
        .arg(f.height - 2)
        .arg(f.hintPx)
        .arg(rgba(withAlpha(colors.accent, 0.35)), rgba(f.focusBorder));
}

QString AppTheme::dropDownListSheet() const
{
    return QStringLiteral("QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                          " padding: 4px; outline: none; }"
                          "QAbstractItemView::item { min-height: 36px; padding: 0 12px;"
                          " border-radius: 6px; color: %2; }"
                          "QAbstractItemView::item:selected { background: %4; color: %2; }")
        .arg(rgba(colors.bar), rgba(colors.text), rgba(colors.hairline),
             rgba(withAlpha(colors.accent, 0.15)));
}

QString AppTheme::primaryButtonSheet() const
{
    const ButtonStyle &b = primaryButton;
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                          " border-radius: %3px; font-size: %4px; font-weight: 600;"
                          " min-height: %5px; max-height: %5px; padding: 0 16px; }"
                          "QPushButton:hover { background: %6; }"
                          "QPushButton:disabled { background: %7; color: %8; }")
        .arg(rgba(b.fill), rgba(b.text))
        .arg(b.radius)
        .arg(b.fontPx)
        .arg(b.height)
        .arg(rgba(b.fill.lighter(112)), rgba(withAlpha(b.fill, 0.45)),
             rgba(withAlpha(b.text, 0.8)));
}

QString AppTheme::flatButtonSheet(const QColor &text, int fontPx) const
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                          " border-radius: 8px; font-size: %2px; font-weight: 600;"
                          " padding: 8px 14px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(rgba(text))
        .arg(fontPx)
        .arg(rgba(withAlpha(text, 0.10)));
}

QString AppTheme::scrollAreaSheet() const
{
    return QStringLiteral("QScrollArea { background: transparent; border: none; }"
                          "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                          " min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                          " { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                          " { background: transparent; }")
        .arg(rgba(withAlpha(colors.mutedText, 0.35)));
}

void AppTheme::apply(QApplication &app) const
{
    // English (United States) only: Qt's own texts stay English whatever the system says.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    const ColorRoles &c = colors;
    QPalette p;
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
    p.setColor(QPalette::Disabled, QPalette::Text, c.dimText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.dimText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.dimText);
    app.setPalette(p);
    app.setFont(textFont(14));
}
