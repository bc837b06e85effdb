/*
 * Settles a screen's result once, then emits finished so that the navigator can remove it.
 */
#include "app/widgets/screen.h"

#include "app/theme/app_theme.h"

#include <QPalette>

Screen::Screen(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::dark().colors.background);
    setPalette(p);
}

Screen::~Screen()
{
    // Ends the opener's wait when the screen is deleted while still open.
    m_done.finish(std::nullopt);
}

void Screen::back()
{
    finish(std::nullopt);
}

void Screen::finish(Result result)
{
    if (m_done.isDone())
        return;
    m_done.finish(std::move(result));
    Q_EMIT finished();
}
