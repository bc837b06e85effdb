/*
 * Builds a bare page widget that carries only its object name.
 */
#include "pages/me_page.h"

MePage::MePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mePage"));
}
