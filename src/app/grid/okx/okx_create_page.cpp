/*
 * Binds the shared grid form to OKX and names the widget.
 */
#include "app/grid/okx/okx_create_page.h"

OkxCreatePage::OkxCreatePage(std::optional<Strategy> strategy, QWidget *parent)
    : GridForm(Exchange::okx, std::move(strategy), parent)
{
    setObjectName(QStringLiteral("okxCreatePage"));
}
