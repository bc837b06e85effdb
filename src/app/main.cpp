// The program entry: start the toolkit and show the Torvane window.
#include "app/desktop_identity.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyDesktopIdentity();
    AppTheme::dark().apply(app);
    TorvaneApp window;
    window.show();
    return QApplication::exec();
}
