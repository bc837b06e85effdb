// The detail screen of a grid strategy on the active OKX key.
#pragma once

#include "app/grid/grid_detail_body.h"

class OkxDetailPage final : public GridDetailBody
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OkxDetailPage)

public:
    explicit OkxDetailPage(Strategy strategy, QWidget *parent = nullptr);

protected:
    [[nodiscard]] Screen *makeEditor(const Strategy &strategy) const override;
};
