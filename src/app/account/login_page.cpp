/*
 * Lays out a scrollable sign-in form and runs two coroutines over it, one fetching a captcha and
 * one sending the credentials. Both change member state first and then call redraw(), which copies
 * that state into the widgets. The captcha token, its SVG and the typed code belong together: a
 * new reply replaces the first two and clears the third, and a sign-in sends the current token
 * with the current code. A failed sign-in fetches another captcha, as does a tap on the picture.
 * The picture widget either draws the captcha's text itself or renders the SVG.
 */
#include "app/account/login_page.h"

#include "core/providers/auth_provider.h"
#include "core/utils/json_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Angles below are kept in radians, but QPainter::rotate() takes degrees: 0.18 rad becomes about
// 10.3 degrees.
constexpr qreal kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The brand badge: a rounded square in the accent-to-violet gradient with the robot inside.
class LogoBadge final : public QWidget
{
public:
    LogoBadge()
    {
        setObjectName(QStringLiteral("logo"));
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorRoles &c = AppTheme::dark().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, c.accent);
        gradient.setColorAt(1, c.violet);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 18, 18);
        painter.fillPath(path, gradient);
        const QPixmap robot = iconPixmap(IconGlyph::Robot, c.onAccent, 28);
        // The 28 px icon is centred by hand: (64 - 28) / 2 puts it 18 px from the left and from
        // the top.
        painter.drawPixmap((width() - 28) / 2, (height() - 28) / 2, robot);
    }
};

// SVG from the server may name local files in <image>; the captcha never needs them.
QString withoutExternalImages(const QString &svg)
{
    // The self-closed form has to be tried first. The second pattern also accepts a self-closed
    // tag as an opening one and would then delete everything up to a later closing tag. Its lazy
    // middle part crosses line breaks and stops at the nearest closing tag.
    static const QRegularExpression images(
        QStringLiteral(R"(<image\b[^>]*/>|<image\b[^>]*>[\s\S]*?</image>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = svg;
    out.remove(images);
    return out;
}

} // namespace

// The captcha picture next to the code field; tapping it asks for a new captcha.
class CaptchaPreview final : public QWidget
{
public:
    // The class stays outside the unnamed namespace because the header forward-declares it for
    // LoginPage. The callback is run without a null check, so it must hold a function.
    explicit CaptchaPreview(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("captchaPreview"));
        setFixedSize(116, 42);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
        KeyboardFocus::setRingShape(this, QMargins(), AppTheme::dark().captcha.radius);
        setToolTip(QStringLiteral("New captcha"));
    }

    void setSvg(const QString &svg)
    {
        // At most one of m_text and m_renderer is set from here on. Text wins and leaves the
        // renderer null; an SVG with neither text nor content Qt can load leaves both empty, and
        // paintEvent() falls back to the refresh icon.
        m_text = LoginPage::captchaPlainText(svg);
        m_renderer.reset();
        if (m_text.isEmpty()) {
            auto renderer = std::make_unique<QSvgRenderer>(withoutExternalImages(svg).toUtf8());
            if (renderer->isValid())
                m_renderer = std::move(renderer);
        }
        update();
    }

    // What the preview shows: the captcha text drawn here, or "" when the SVG is rendered.
    [[nodiscard]] QString drawnText() const { return m_text; }
    [[nodiscard]] bool rendersSvg() const { return m_renderer != nullptr; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt delivers the release to the widget that took the press, so the position check lets
        // the user cancel a tap by dragging off the picture.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (KeyboardFocus::isActivationKey(event)) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::dark();
        const CaptchaStyle &style = theme.captcha;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), style.radius, style.radius);
        // The clip is set before anything is drawn, so the panel, the decoy lines and a rendered
        // SVG all get the same rounded corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), style.panel);

        if (!m_text.isEmpty()) {
            drawClientCaptcha(painter, style);
            return;
        }
        if (m_renderer) {
            m_renderer->render(&painter, QRectF(rect()));
            return;
        }
        // Reached before the first setSvg() and after an SVG that gave neither text nor a valid
        // renderer.
        const QPixmap refresh = iconPixmap(IconGlyph::Refresh, theme.colors.dimText, 18);
        painter.drawPixmap((width() - 18) / 2, (height() - 18) / 2, refresh);
    }

private:
    // Positions run from −1 to +1 across the panel inside its 10 px side margins; angles are in
    // radians, clockwise.
    void drawClientCaptcha(QPainter &painter, const CaptchaStyle &style) const
    {
        const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
        // Maps (-1..1, -1..1) onto the inner rectangle. The widget is 116 x 42, so the inner part
        // is 96 wide with its centre at (58, 21); the grey decoy at (-0.72, 0.3) lands at x = 58 -
        // 0.72 * 48 = 23.44 and y = 21 + 0.3 * 21 = 27.3.
        auto centreAt = [&inner](qreal x, qreal y) {
            return QPointF(inner.center().x() + x * inner.width() / 2,
                           inner.center().y() + y * inner.height() / 2);
        };
        struct Decoy
        {
            qreal length;
            QColor colour;
            qreal x, y, angle;
        };
        const Decoy decoys[] = {{70, style.decoyGrey, -0.72, 0.3, -0.12},
                                {86, style.decoyBlue, 0.62, -0.08, 0.18},
                                {72, style.decoyRed, 0.32, -0.26, -0.1}};
        for (const Decoy &decoy : decoys) {
            // translate() and rotate() add to the current transform; without save() and restore()
            // each decoy would be placed relative to the one before it.
            painter.save();
            painter.translate(centreAt(decoy.x, decoy.y));
            painter.rotate(decoy.angle * kRadiansToDegrees);
            // The origin is now the middle of the line, so a rectangle from minus half the length
            // turns about its own centre. It is 1 px thick.
            painter.fillRect(QRectF(-decoy.length / 2, -0.5, decoy.length, 1), decoy.colour);
            painter.restore();
        }
        QFont font = AppTheme::dark().font(TextRole::display, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        painter.save();
        painter.setFont(font);
        painter.setPen(style.text);
        painter.translate(centreAt(0, 0));
        painter.rotate(0.02 * kRadiansToDegrees);
        const QFontMetricsF fm(font);
        const qreal w = fm.horizontalAdvance(m_text);
        // The box is centred on the origin, so the text turns about its middle, by about 1.15
        // degrees. Its width is the measured text, letter spacing included, plus 4 px to spare on
        // each side.
        painter.drawText(QRectF(-w / 2 - 4, -fm.height() / 2, w + 8, fm.height()), Qt::AlignCenter,
                         m_text);
        painter.restore();
    }

    std::function<void()> m_onTap;
    QString m_text;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

// The widgets are created without a parent and get one when the layouts below take them in. The
// preview's callback only runs on a tap or an activation key, so it may capture the page while the
// page is still being built.
LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
    , m_errorBox(new TextLabel)
    , m_username(new QLineEdit)
    , m_password(new QLineEdit)
    , m_captchaRow(new QWidget)
    , m_captchaCode(new QLineEdit)
    , m_preview(new CaptchaPreview([this]() { loadCaptcha(); }))
    , m_signIn(new QPushButton(QStringLiteral("Sign in")))
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("loginPage"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The canvas follows the size of the viewport, which gives the stretches below room to work,
    // and the view scrolls once the form no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: the fields scroll it into view as Tab reaches them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("loginCanvas"));
    canvas->setStyleSheet(textFieldSheet(theme.textField) +
                          primaryButtonSheet(theme.primaryButton));
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(32, 24, 32, 24);
    auto *form = new QWidget;
    // On a wider canvas the form stays at 400 px and Qt centres it: with 800 px it starts at 32 +
    // (736 - 400) / 2 = 200.
    form->setMaximumWidth(400);
    centre->addWidget(form);
    scroll->setWidget(canvas);

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // With the stretch of 2 at the end, a third of the spare height goes above the form and two
    // thirds below it.
    column->addStretch(1);
    column->addWidget(new LogoBadge, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *title = new TextLabel(QStringLiteral("Torvane"));
    title->setFont(theme.font(TextRole::title, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *subtitle = new TextLabel(QStringLiteral("Grid Trading Management"));
    subtitle->setFont(theme.font(TextRole::label));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(textColourSheet(theme.colors.dimText));
    column->addWidget(subtitle);
    column->addSpacing(14);

    m_errorBox->setObjectName(QStringLiteral("loginError"));
    m_errorBox->setWordWrap(true);
    m_errorBox->setAlignment(Qt::AlignCenter);
    m_errorBox->setFont(theme.font(TextRole::label));
    m_errorBox->setStyleSheet(errorBoxSheet(theme.colors.loss));
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setPlaceholderText(QStringLiteral("Username"));
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    column->addWidget(m_username);
    column->addWidget(m_password);

    m_captchaRow->setObjectName(QStringLiteral("captchaRow"));
    auto *captchaLine = new QHBoxLayout(m_captchaRow);
    captchaLine->setContentsMargins(0, 0, 0, 0);
    captchaLine->setSpacing(10);
    m_captchaCode->setObjectName(QStringLiteral("captchaField"));
    m_captchaCode->setPlaceholderText(QStringLiteral("Captcha code"));
    captchaLine->addWidget(m_captchaCode, 1);
    captchaLine->addWidget(m_preview);
    // The row stays hidden until loadCaptcha() has stored an SVG. A sign-in is possible before
    // that and then sends an empty token.
    m_captchaRow->hide();
    column->addWidget(m_captchaRow);

    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setCursor(Qt::PointingHandCursor);
    column->addSpacing(4);
    column->addWidget(m_signIn);
    column->addStretch(2);

    // With the Tab reason QLineEdit selects the text it already holds, so typing replaces an old
    // password.
    connect(m_username, &QLineEdit::returnPressed, m_password,
            [this]() { m_password->setFocus(Qt::TabFocusReason); });
    // Enter while a sign-in runs is ignored, as the button is then disabled.
    auto submit = [this]() {
        if (!m_busy)
            doLogin();
    };
    connect(m_password, &QLineEdit::returnPressed, this, submit);
    connect(m_captchaCode, &QLineEdit::returnPressed, this, submit);
    connect(m_signIn, &QPushButton::clicked, this, submit);

    // Has to come last: a QCoro task starts running at the call, and its redraw() uses the widgets
    // set up above.
    loadCaptcha();
}

// Takes the first text element only and drops every blank inside it, so a body of "A b 3" gives
// "Ab3". A body of blanks alone gives "", which setSvg() treats like an SVG without text.
QString LoginPage::captchaPlainText(const QString &svg)
{
    static const QRegularExpression textElement(QStringLiteral(R"(<text[^>]*>([\s\S]*?)</text>)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    const QRegularExpressionMatch match = textElement.match(svg);
    if (!match.hasMatch())
        return {};
    QString text = match.captured(1);
    text.remove(blanks);
    return text.trimmed();
}

QCoro::Task<> LoginPage::loadCaptcha()
{
    // The coroutine is not cancelled when the page is destroyed, so the pointer is tested after
    // the wait, before any member is touched.
    QPointer self(this);
    QJsonObject reply;
    try {
        reply = co_await m_api.getCaptcha();
    } catch (...) {
        // A failed request leaves the token, the picture and the typed code as they were. This
        // path uses no member and so needs no test of self.
        co_return;
    }
    if (!self)
        co_return;
    // A reply without a token is dropped whole, so the token and the picture kept here come from
    // the same reply.
    if (!hasValue(reply, QLatin1StringView("token")))
        co_return; // a captcha shown before stays
    m_captchaToken = jsonText(reply.value(QStringLiteral("token")));
    m_captchaSvg = jsonText(reply.value(QStringLiteral("svg")));
    // A code typed for the previous picture does not fit the new token.
    m_captchaCode->clear();
    m_preview->setSvg(m_captchaSvg);
    redraw();
}

QCoro::Task<> LoginPage::doLogin()
{
    QPointer self(this);
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text().trimmed();
    // Checked before m_busy is set, so this early return leaves the button enabled. A user name of
    // blanks alone counts as empty.
    if (username.isEmpty() || password.isEmpty()) {
        m_error = QStringLiteral("请输入用户名和密码");
        redraw();
        co_return;
    }
    // Set before the first wait, so a second Enter finds it and is ignored by the submit handler.
    // The text fields themselves stay enabled.
    m_busy = true;
    m_error.clear();
    redraw();

    // No value means success. A refusal returned as text and a thrown exception both end up here
    // and are shown in the same way.
    std::optional<QString> error;
    try {
        error = co_await authProvider(this).login(username, password, m_captchaToken,
                                                  m_captchaCode->text().trimmed());
    } catch (const std::exception &fault) {
        error = QString::fromUtf8(fault.what());
    }
    // self is tested first because isHidden() already needs a living page.
    if (!self || isHidden())
        co_return; // on success the gate has already replaced this screen
    m_busy = false;
    if (!error) {
        redraw();
        co_return;
    }
    m_error = *error;
    redraw();
    // Not awaited: the error is on screen at once, and the old picture stays until the reply
    // arrives.
    loadCaptcha(); // the next attempt needs a fresh captcha
}

// The one place that turns m_error, m_captchaSvg and m_busy into visible state; call it after
// changing any of them.
void LoginPage::redraw()
{
    m_errorBox->setText(m_error);
    m_errorBox->setVisible(!m_error.isEmpty());
    m_captchaRow->setVisible(!m_captchaSvg.isEmpty());
    m_signIn->setEnabled(!m_busy);
    m_signIn->setText(m_busy ? QStringLiteral("Signing in...") : QStringLiteral("Sign in"));
}
