// The create and edit form of a grid strategy on the active OKX key.
#pragma once

#include "app/grid/grid_form.h"

class OkxCreatePage final : public GridForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OkxCreatePage)

public:
    // Without a strategy the form creates one; with one it edits it.
    explicit OkxCreatePage(std::optional<Strategy> strategy = std::nullopt,
                           QWidget *parent = nullptr);
};
