#include "app/strategy/detail_parts.h"

#include "core/presentation/strategy_figures.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/spinner.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The strip lies within the 16-pixel left margin of StatCard, so it does not run under the rows.
constexpr int kEdgePx = 3;

// An empty label gives a button with an icon alone, as edit and delete use. The glyph is made in
// the same foreground that the style sheet gets, and at the size it is shown in.
QPushButton *controlButton(const QString &label, IconGlyph icon, const QColor &background,
                           const QColor &foreground, int iconPx)
{
    auto *button = new QPushButton(label);
    button->setIcon(makeIcon(icon, foreground, iconPx));
    button->setIconSize(QSize(iconPx, iconPx));
    button->setFont(AppTheme::dark().font(TextRole::label, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(compactButtonSheet(background, foreground));
    return button;
}

} // namespace

DetailCard::DetailCard(std::optional<QColor> edge, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
{
    // With a fixed vertical policy the card keeps the height of its content, and spare height in a
    // column goes elsewhere instead of stretching the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DetailCard::setAction(std::function<void()> action)
{
    // A second call replaces the action. An empty function would leave the hand cursor and the tab
    // stop with nothing to run.
    m_action = std::move(action);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
    // The ring takes the radius that paintEvent uses, so it follows the card's corners.
    KeyboardFocus::setRingShape(this, QMargins(), AppTheme::dark().card.radius);
}

void DetailCard::paintEvent(QPaintEvent *)
{
    const CardStyle &style = AppTheme::dark().card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border whole: on a
    // card 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    painter.fillPath(path, style.fill);
    if (m_edge) {
        painter.save();
        // The clip cuts the square strip to the rounded corners. It is restored before the border
        // is drawn, which comes last so that it lies over both the fill and the strip.
        painter.setClipPath(path);
        painter.fillRect(QRectF(0, 0, kEdgePx, height()), *m_edge);
        painter.restore();
    }
    painter.setPen(QPen(style.border, 1));
    painter.drawPath(path);
}

void DetailCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets a press be cancelled by dragging off the card.
    if (m_action && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        m_action();
}

void DetailCard::keyPressEvent(QKeyEvent *event)
{
    // The key ends here when it runs the action. Other keys go to the base class, which leaves
    // them to the parent, so the screen can still react to them.
    if (m_action && KeyboardFocus::isActivationKey(event)) {
        m_action();
        return;
    }
    QWidget::keyPressEvent(event);
}

StatCard::StatCard(const QString &title, std::optional<QColor> accent, QWidget *parent)
    : DetailCard(accent, parent)
    , m_column(new QVBoxLayout(this))
{
    const AppTheme &theme = AppTheme::dark();
    m_column->setContentsMargins(16, 14, 16, 8);
    m_column->setSpacing(0);
    m_column->addWidget(detailLabel(title, theme.font(TextRole::body, QFont::DemiBold),
                                    accent.value_or(theme.colors.text)));
    m_column->addSpacing(4);
}

StatRow *StatCard::addRow(const QString &name, const QString &label, StatRow::Options options)
{
    // The name is both the object name and the key for later updates, so it must be unique within
    // the card: a repeated name leaves the earlier row on screen but out of reach of set() and
    // row(). The layout makes the card the row's parent, and m_rows only borrows the pointer.
    auto *row = new StatRow(label, QString(), options);
    row->setObjectName(name);
    m_rows.insert(name, row);
    m_column->addWidget(row);
    return row;
}

void StatCard::addWidget(QWidget *widget)
{
    // The widget goes below what was added before and is not entered in m_rows, so set() cannot
    // reach it.
    m_column->addWidget(widget);
}

void StatCard::set(const QString &name, const QString &value, std::optional<QColor> colour) const
{
    // value() yields a null pointer for an unknown name and, unlike operator[], adds no entry.
    if (StatRow *target = m_rows.value(name))
        target->setValue(value, colour);
}

EntryCard::EntryCard(IconGlyph icon, const QString &title, const QColor &accent,
                     std::function<void()> action, bool withNote, QWidget *parent)
    : DetailCard(std::nullopt, parent)
{
    const AppTheme &theme = AppTheme::dark();
    setAction(std::move(action));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(0);
    auto *glyph = new QLabel;
    glyph->setPixmap(iconPixmap(icon, accent, 14));
    line->addWidget(glyph);
    line->addSpacing(8);
    line->addWidget(
        detailLabel(title, theme.font(TextRole::body, QFont::DemiBold), theme.colors.text));
    if (withNote) {
        line->addSpacing(6);
        // The note starts empty, and its text is set from outside through note().
        m_note = detailLabel({}, theme.font(TextRole::small), theme.colors.dimText);
        line->addWidget(m_note);
    }
    // The stretch takes the spare width and so keeps the chevron at the right edge.
    line->addStretch(1);
    auto *chevron = new QLabel;
    chevron->setPixmap(iconPixmap(IconGlyph::ChevronRight, theme.colors.dimText, 12));
    line->addWidget(chevron);
}

// Both button groups are built here and neither is hidden, so setRunning must be called before the
// widget is shown, or the two would appear side by side.
DetailControls::DetailControls(const QColor &accent, const QColor &onAccent, QWidget *parent)
    : QWidget(parent)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    auto *priceBox = new QVBoxLayout;
    priceBox->setSpacing(2);
    priceBox->addWidget(
        detailLabel(QStringLiteral("当前价格"), theme.font(TextRole::caption), c.dimText));
    m_price = detailLabel({}, theme.figureFont(TextRole::display, QFont::Bold), c.text,
                          QStringLiteral("detailPrice"));
    priceBox->addWidget(m_price);
    // The stretch factor gives the price all spare width, which pushes the buttons to the right.
    line->addLayout(priceBox, 1);

    m_stop =
        controlButton(QStringLiteral("暂停"), IconGlyph::Pause, withAlpha(c.loss, 0.1), c.loss, 12);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    auto *edit = controlButton(QString(), IconGlyph::Edit, accent, onAccent, 13);
    edit->setObjectName(QStringLiteral("editButton"));
    auto *start = controlButton(QStringLiteral("启动"), IconGlyph::Play, withAlpha(c.profit, 0.1),
                                c.profit, 12);
    start->setObjectName(QStringLiteral("startButton"));
    auto *remove = controlButton(QString(), IconGlyph::Trash, withAlpha(c.loss, 0.1), c.loss, 13);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // The clicks are only passed on. The buttons do not change until setRunning is called with the
    // strategy's new state.
    connect(m_stop, &QPushButton::clicked, this, &DetailControls::stopClicked);
    connect(edit, &QPushButton::clicked, this, &DetailControls::editClicked);
    connect(start, &QPushButton::clicked, this, &DetailControls::startClicked);
    connect(remove, &QPushButton::clicked, this, &DetailControls::deleteClicked);

    // The controls of a paused strategy come and go together, spacing included, so the pause
    // button of a running one stands at the right edge.
    m_paused = new QWidget;
    m_paused->setObjectName(QStringLiteral("pausedControls"));
    auto *paused = new QHBoxLayout(m_paused);
    paused->setContentsMargins(0, 0, 0, 0);
    paused->setSpacing(8);
    paused->addWidget(edit);
    paused->addWidget(start);
    paused->addWidget(remove);
    line->addWidget(m_stop);
    line->addWidget(m_paused);
}

void DetailControls::setPrice(const QString &priceText)
{
    // The text reaches the label as the caller wrote it; no number is parsed or formatted here.
    m_price->setText(priceText);
}

void DetailControls::setRunning(bool running)
{
    // The two groups get opposite values, so after this call just one of them is shown.
    m_stop->setVisible(running);
    m_paused->setVisible(!running);
}

QLabel *detailLabel(const QString &text, const QFont &font, const QColor &colour,
                    const QString &name)
{
    auto *label = new TextLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    setLabelColor(label, colour);
    return label;
}

// `column` must not be null, as it is written without a test. The layout it receives belongs to
// the content widget, which the scroll area owns.
QScrollArea *detailScrollColumn(const QString &name, QVBoxLayout **column)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(scrollAreaSheet(AppTheme::dark().colors));
    auto *content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(12, 10, 12, 20);
    (*column)->setSpacing(10);
    // The layout has to be installed before this call, because QScrollArea does not show a content
    // widget whose layout is added later.
    area->setWidget(content);
    return area;
}

QWidget *spinnerPage(const QString &name, const QColor &colour)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    auto *spinner = new Spinner(32);
    spinner->setColour(colour);
    // The alignment keeps the spinner at its own size instead of filling the page.
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QWidget *emptyStatePage(IconGlyph glyph, const QString &text, const QString &name, int iconPx)
{
    const AppTheme &theme = AppTheme::dark();
    auto *state = new QWidget;
    state->setObjectName(name);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which centres the icon and
    // text as a group.
    column->addStretch(1);
    auto *icon = new TextLabel;
    icon->setPixmap(iconPixmap(glyph, theme.colors.dimText, iconPx));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel *label = detailLabel(text, theme.font(TextRole::body), theme.colors.dimText,
                                name + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(1);
    return state;
}

QWidget *hairlineRule()
{
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    // A plain QWidget inherits its parent's look unless it fills its own background; with this
    // flag it is filled with the Window colour set below.
    rule->setAutoFillBackground(true);
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, AppTheme::dark().colors.hairline);
    rule->setPalette(p);
    return rule;
}

QColor signColour(double value)
{
    return toneColour(AppTheme::dark().colors, signTone(value));
}
