/*
 * Binds the shared grid detail screen to Binance and supplies the Binance form, given the strategy
 * to edit, as its editor.
 */
#include "app/grid/binance/bn_detail_page.h"

#include "app/grid/binance/bn_create_page.h"

BnDetailPage::BnDetailPage(Strategy strategy, QWidget *parent, ApiClient &client)
    : GridDetailBody(Exchange::binance, std::move(strategy), parent, client)
{
    setObjectName(QStringLiteral("bnDetailPage"));
}

Screen *BnDetailPage::makeEditor(const Strategy &strategy) const
{
    return new BnCreatePage(strategy);
}
