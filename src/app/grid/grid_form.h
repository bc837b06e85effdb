// The create and edit form of a grid strategy, written once for both exchanges on the form frame.
// BnCreatePage and OkxCreatePage give it their exchange. The fields are one table; OKX adds the
// instrument type.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/form_frame.h"

#include <optional>

class QComboBox;

class GridForm : public FormFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridForm)

public:
    ~GridForm() override;

    // "SWAP" or "SPOT" on OKX; empty on Binance, which has no instrument type.
    [[nodiscard]] QString instType() const { return m_instType; }

    // "SWAP" for any spelling of swap, "SPOT" for everything else.
    [[nodiscard]] static QString normalizeInstType(const QString &text);
    // The fields of the form, in the order of the config they fill.
    [[nodiscard]] static QList<FormField> fields(const ExchangeProfile &profile);

protected:
    GridForm(Exchange exchange, std::optional<Strategy> strategy, QWidget *parent);

private:
    [[nodiscard]] JsonBody config() const override;
    void addInstType(const std::optional<Strategy> &strategy);
    void onInstIdChanged();
    void setInstType(const QString &type);

    QString m_instType;
    QComboBox *m_instTypeBox = nullptr;
};
