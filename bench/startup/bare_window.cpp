// The yardstick of the start-up figures: a Qt Widgets program that opens one empty main window
// of the client's size and quits after its first painted frame.
#include "frame_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("bareWindow"));
    // The client's window size: a smaller window would paint and keep fewer pixels.
    window.resize(440, 820);
    FirstFrameWatch watch(QStringLiteral("bareWindow"),
                          []() { finishProbe(QStringLiteral("bare")); });
    window.show();
    return QApplication::exec();
}
