#include "app/grid/okx/okx_create_page.h"

OkxCreatePage::OkxCreatePage(std::optional<Strategy> strategy, QWidget *parent)
    : GridForm(GridExchange::okx, std::move(strategy), parent)
{
    setObjectName(QStringLiteral("okxCreatePage"));
}
