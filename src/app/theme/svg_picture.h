// An SVG drawn into a square picture of a given size, with a transparent background: the window's
// icon at run time and the themed icon's PNG files at build time are drawn alike.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

[[nodiscard]] inline QImage svgPicture(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}
