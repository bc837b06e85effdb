/*
 * Binds the shared grid form to Binance and replaces its object name.
 */
#include "app/grid/binance/bn_create_page.h"

BnCreatePage::BnCreatePage(std::optional<Strategy> strategy, QWidget *parent)
    : GridForm(Exchange::binance, std::move(strategy), parent)
{
    setObjectName(QStringLiteral("bnCreatePage"));
}
