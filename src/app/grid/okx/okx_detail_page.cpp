/*
 * Binds the shared grid detail screen to OKX and supplies the OKX form as its editor.
 */
#include "app/grid/okx/okx_detail_page.h"

#include "app/grid/okx/okx_create_page.h"

OkxDetailPage::OkxDetailPage(Strategy strategy, QWidget *parent, ApiClient &client)
    : GridDetailBody(Exchange::okx, std::move(strategy), parent, client)
{
    setObjectName(QStringLiteral("okxDetailPage"));
}

Screen *OkxDetailPage::makeEditor(const Strategy &strategy) const
{
    // Passing the strategy makes the form edit it instead of creating one.
    return new OkxCreatePage(strategy);
}
