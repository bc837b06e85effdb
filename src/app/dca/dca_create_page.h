// The create and edit form of a DCA strategy, one screen for both exchanges on the form frame: the
// market (with the product type on OKX), the period, and the buy, sell and common settings.
#pragma once

#include "core/models/api_key.h"
#include "core/models/strategy.h"
#include "app/strategy/form_frame.h"

#include <optional>

class DropDown;
class QLabel;

class DcaCreatePage final : public FormFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DcaCreatePage)

public:
    // Creates a strategy for `key`, or edits `strategy` of it.
    explicit DcaCreatePage(ApiKey key, std::optional<DCAStrategy> strategy = std::nullopt,
                           QWidget *parent = nullptr);
    ~DcaCreatePage() override;

    // "SWAP" or "SPOT"; Binance strategies are always "SWAP".
    [[nodiscard]] QString instType() const { return m_instType; }
    [[nodiscard]] QString period() const { return m_period; }

    // "SPOT" and "SWAP" as they are; anything else by the market: "SWAP" for an id ending in
    // "-SWAP", otherwise "SPOT".
    [[nodiscard]] static QString normalizeInstType(const QString &instType, const QString &instId);

private:
    [[nodiscard]] JsonBody config() const override;
    [[nodiscard]] std::optional<ApiKey> actingKey() const override { return m_key; }

    [[nodiscard]] QString defaultMarketId() const;
    void addInstType();
    void addPeriod();
    void addSection(const QString &title);
    void setInstType(const QString &type);

    const ApiKey m_key;
    const bool m_isOkx;
    QString m_instType;
    QString m_period;
    DropDown *m_instTypeBox = nullptr;
    QLabel *m_example = nullptr;
    DropDown *m_periodBox = nullptr;
};
