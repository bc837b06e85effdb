// The global Whale OI settings of a key, as the settings screen edits them: one text per field,
// read from the settings reply and turned back into the settings body. The texts are kept as
// typed; only sending reads them as numbers.
#pragma once

#include "core/utils/json_body.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The fields in the order the screen shows them.
enum class WhaleOISetting {
    topN,
    orderAmount,
    stopLoss,
    fadeOrderAmount,
    fadeStopLossPct,
    fadeTrailingCallback,
    fadeSpikeMultiplier,
    fadeFadeMultiplier,
    fadeMinLiqRatio,
    fadeMinConsecNetShort,
    fadeMaxArmedBars,
    fadeMin24hVolume,
};

inline constexpr std::size_t kWhaleOISettingCount = 12;

struct WhaleOISettingSpec
{
    QLatin1StringView key; // member of the settings object, or of its "liqFade" object
    bool inLiqFade;
    bool integer;        // sent as a whole number; otherwise as a real (10 goes out as 10.0)
    QString initialText; // before the settings have loaded
    QString loadDefault; // the text when the reply lacks the member
    double saveDefault;  // sent when the text does not read
};

[[nodiscard]] const WhaleOISettingSpec &whaleOISettingSpec(WhaleOISetting setting);

struct WhaleOISettings
{
    std::array<QString, kWhaleOISettingCount> texts;
    bool liqFadeEnabled = false;

    // The texts of a screen that has not loaded yet, with LiqFade off.
    [[nodiscard]] static WhaleOISettings initial();

    [[nodiscard]] const QString &text(WhaleOISetting s) const
    {
        return texts.at(static_cast<std::size_t>(s));
    }
    void setText(WhaleOISetting s, QString text) { texts.at(static_cast<std::size_t>(s)) = text; }

    // The integer a field holds, blanks ignored, else the field's saving default.
    [[nodiscard]] qint64 integerValue(WhaleOISetting s) const;
    // The number a field holds, blanks ignored, else the field's saving default.
    [[nodiscard]] double numberValue(WhaleOISetting s) const;

    // The settings body: topN, orderAmount, stopLoss, then liqFade with enabled and its nine
    // parameters, in that order; all ten liqFade members go out whether LiqFade is on or not.
    [[nodiscard]] JsonBody toBody() const;
};

// What the settings reply's "data" gives the screen: the texts it could read in order, and
// whether it was well formed. A malformed reply (data not an object, "liqFade" not an object,
// "enabled" present and not a boolean) still hands over the texts read before the fault, as the
// screen shows them.
struct WhaleOISettingsRead
{
    WhaleOISettings settings;
    bool malformed = false;
};

// Reads `data` over `current`. A member missing or null gives the field's loading default. When
// `dataText` is the text `data` arrived in, whole numbers written with a fraction keep it
// ("10.0"), which the decoded object cannot tell from 10.
[[nodiscard]] WhaleOISettingsRead readWhaleOISettings(const QJsonValue &data,
                                                      const WhaleOISettings &current,
                                                      std::optional<QByteArrayView> dataText = {});
