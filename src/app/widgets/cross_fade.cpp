/*
 * Grabs the host's current look into a child widget laid over it, then lowers that picture's
 * opacity from 1 to 0 while the new content shows through. The picture deletes itself when the
 * animation ends, or goes with the host if that is destroyed first.
 */
#include "app/widgets/cross_fade.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace {

class FadingPicture final : public QWidget
{
public:
    FadingPicture(QWidget *host, QPixmap picture, int durationMs)
        : QWidget(host)
        , m_picture(std::move(picture))
    {
        setObjectName(QStringLiteral("crossFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Taken once: the picture does not follow a host that is resized during the fade.
        setGeometry(host->rect());
        auto *fade = new QVariantAnimation(this);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(durationMs);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1.0;
};

} // namespace

void crossFade(QWidget *host, int durationMs)
{
    // A hidden or empty host has nothing on screen to fade from, so the content just changes at
    // once.
    if (!host->isVisible() || host->size().isEmpty())
        return;
    new FadingPicture(host, host->grab(), durationMs);
}
