/*
 * Draws a faint full ring and over it a stronger arc, whose angle a looping animation advances.
 * Show and hide events start and stop the animation, so it does not run while hidden.
 */
#include "app/widgets/spinner.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
    , m_colour(AppTheme::dark().colors.accent)
{
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    // A count of -1 repeats until stop is called.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

bool Spinner::isSpinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void Spinner::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void Spinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 2: the default 32 gives 3.2, and 16 gives 2.
    const qreal stroke = qMax(2.0, width() / 10.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(withAlpha(m_colour, 0.15), stroke));
    painter.drawEllipse(box);
    QPen pen(m_colour, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Angles are in sixteenths of a degree and grow counterclockwise, so the minus turns the 100
    // degree arc clockwise.
    painter.drawArc(box, static_cast<int>(-m_angle * 16), 100 * 16);
}
