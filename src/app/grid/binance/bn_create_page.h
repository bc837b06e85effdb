// The create and edit form of a grid strategy on the active Binance key.
#pragma once

#include "app/grid/grid_form.h"

class BnCreatePage final : public GridForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BnCreatePage)

public:
    // Without a strategy the form creates one; with one it edits it.
    explicit BnCreatePage(std::optional<Strategy> strategy = std::nullopt,
                          QWidget *parent = nullptr);
};
