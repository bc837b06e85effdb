// The create and edit form of a grid strategy, written once for both exchanges on the form frame.
// The exchange is a parameter. The fields are one table; OKX adds the instrument type.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/form_frame.h"

#include <optional>

class QComboBox;

class GridForm final : public FormFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridForm)

public:
    // Without a strategy the form creates one; with one it edits it.
    explicit GridForm(Exchange exchange, std::optional<Strategy> strategy = std::nullopt,
                      QWidget *parent = nullptr);
    ~GridForm() override;

    [[nodiscard]] Exchange exchange() const { return profile().exchange; }

    // "SWAP" or "SPOT" on OKX; empty on Binance, which has no instrument type.
    [[nodiscard]] QString instType() const { return m_instType; }

    // "SWAP" for any spelling of swap, "SPOT" for everything else.
    [[nodiscard]] static QString normalizeInstType(const QString &text);
    // The fields of the form, in the order of the config they fill.
    [[nodiscard]] static QList<FormField> fields(const ExchangeProfile &profile);

private:
    [[nodiscard]] JsonBody config() const override;
    void addInstType(const std::optional<Strategy> &strategy);
    void onInstIdChanged();
    void setInstType(const QString &type);

    QString m_instType;
    QComboBox *m_instTypeBox = nullptr;
};
