#include "app/desktop_identity.h"

#include "app/theme/svg_picture.h"

#include <QApplication>
#include <QPixmap>
#include <QSvgRenderer>

QString desktopFileId()
{
    return QStringLiteral(TORVANE_DESKTOP_ID);
}

QList<int> appIconSizes()
{
    // Up to 128 px: shells draw larger icons from the installed themed icon, and every size here
    // is drawn at start-up and sent to the window system with each window (256 px alone took
    // three quarters of that work).
    return {16, 22, 24, 32, 48, 64, 128};
}

QIcon appIcon()
{
    // Drawn into pixmaps here rather than left to the SVG icon engine plugin, which a bare Qt
    // installation may lack: the icon must never come out empty.
    QSvgRenderer renderer(QStringLiteral(":/torvane/app_icon.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : appIconSizes()) {
        icon.addPixmap(QPixmap::fromImage(svgPicture(renderer, size)));
    }
    return icon;
}

void applyDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(desktopFileId());
    QApplication::setWindowIcon(appIcon());
}
