// The detail screen of a grid strategy on the active OKX key.
#pragma once

#include "app/grid/grid_detail_body.h"

class OkxDetailPage final : public GridDetailBody
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OkxDetailPage)

public:
    // `client` serves the screen's requests; the process-wide one unless a test gives another.
    explicit OkxDetailPage(Strategy strategy, QWidget *parent = nullptr,
                           ApiClient &client = ApiClient::shared());

protected:
    [[nodiscard]] Screen *makeEditor(const Strategy &strategy) const override;
};
