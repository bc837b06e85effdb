/*
 * Converts between the settings JSON and the texts of the edit fields, driven by one table that
 * gives each field its key, kind and defaults. readWhaleOISettings fills the texts from a reply;
 * toBody goes the other way and parses each text only then. A WhaleOISetting value is the index
 * into both the table and the texts array, so the enum, the table rows and kWhaleOISettingCount
 * must change together. The fields from fadeOrderAmount onwards belong to the nested liqFade
 * object.
 */
#include "core/models/whaleoi_settings.h"

#include "core/utils/json_member.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

namespace {

using S = WhaleOISetting;

// The rows must stand in enum order, since nothing in a row names its setting. The key alone is
// not unique: orderAmount occurs once at the top level and once for liqFade, and only the object
// being read or written tells them apart. The table is built on the first call, so it is ready
// whenever it is asked for.
const std::array<WhaleOISettingSpec, kWhaleOISettingCount> &specs()
{
    static const std::array<WhaleOISettingSpec, kWhaleOISettingCount> table{{
        {QLatin1StringView("topN"), false, true, QStringLiteral("30"), QStringLiteral("30"), 30},
        {QLatin1StringView("orderAmount"), false, false, QStringLiteral("10"), QStringLiteral("10"),
         10},
        {QLatin1StringView("stopLoss"), false, false, QStringLiteral("2.0"), QStringLiteral("2.0"),
         2},
        {QLatin1StringView("orderAmount"), true, false, QStringLiteral("10"), QStringLiteral("10"),
         10},
        {QLatin1StringView("stopLossPct"), true, false, QStringLiteral("20"), QStringLiteral("20"),
         20},
        {QLatin1StringView("trailingCallback"), true, false, QStringLiteral("10"),
         QStringLiteral("10"), 10},
        {QLatin1StringView("spikeMultiplier"), true, false, QStringLiteral("10"),
         QStringLiteral("10"), 10},
        {QLatin1StringView("fadeMultiplier"), true, false, QStringLiteral("5"), QStringLiteral("5"),
         5},
        // A new screen shows 0.0001, while a missing or unreadable value means 0.001.
        {QLatin1StringView("minLiqRatio"), true, false, QStringLiteral("0.0001"),
         QStringLiteral("0.001"), 0.001},
        {QLatin1StringView("minConsecNetShort"), true, true, QStringLiteral("4"),
         QStringLiteral("4"), 4},
        {QLatin1StringView("maxArmedBars"), true, true, QStringLiteral("30"), QStringLiteral("30"),
         30},
        {QLatin1StringView("min24hVolume"), true, false, QStringLiteral("100000000"),
         QStringLiteral("100000000"), 100000000},
    }};
    return table;
}

// The order of the body, which is not the order of the screen.
constexpr std::array kTopLevel{S::topN, S::orderAmount, S::stopLoss};
// A liqFade field left out of this array would still be read and edited but not sent.
constexpr std::array kLiqFade{
    S::fadeOrderAmount,       S::fadeStopLossPct,     S::fadeTrailingCallback,
    S::fadeMinLiqRatio,       S::fadeSpikeMultiplier, S::fadeFadeMultiplier,
    S::fadeMinConsecNetShort, S::fadeMaxArmedBars,    S::fadeMin24hVolume};

// The object must be the one that holds the setting's key, and objectText the text of that same
// object. The loading default replaces only a missing or null member; a text that is not a number
// is left for the saving default to handle.
void readInto(WhaleOISettings &out, const QJsonObject &object,
              std::optional<QByteArrayView> objectText, WhaleOISetting s)
{
    const WhaleOISettingSpec &spec = whaleOISettingSpec(s);
    const QJsonValue value = object.value(spec.key);
    // A real keeps its fraction (10.0), as the settings were saved.
    out.setText(s, value.isNull() || value.isUndefined()
                       ? spec.loadDefault
                       : memberTextAsSent(object, objectText, spec.key));
}

void insertValue(JsonBody &body, const WhaleOISettings &settings, WhaleOISetting s)
{
    const WhaleOISettingSpec &spec = whaleOISettingSpec(s);
    // The kind decides how the number is written: a topN of "30" goes out as 30, a stopLoss of "2"
    // as 2.0.
    if (spec.integer)
        body.insert(QString(spec.key), QJsonValue(settings.integerValue(s)));
    else
        body.insertReal(QString(spec.key), settings.numberValue(s));
}

} // namespace

const WhaleOISettingSpec &whaleOISettingSpec(WhaleOISetting setting)
{
    // at() throws std::out_of_range for a setting beyond the table, such as one added to the enum
    // without raising the count.
    return specs().at(static_cast<std::size_t>(setting));
}

WhaleOISettings WhaleOISettings::initial()
{
    WhaleOISettings settings;
    // This takes initialText, not loadDefault: minLiqRatio starts as 0.0001 but becomes 0.001
    // after a reply that lacks it.
    for (std::size_t i = 0; i < kWhaleOISettingCount; ++i)
        settings.texts.at(i) = specs().at(i).initialText;
    return settings;
}

qint64 WhaleOISettings::integerValue(WhaleOISetting s) const
{
    // The cast loses nothing for the integer fields, whose saving defaults are the whole numbers
    // 30, 4 and 30.
    return parseInteger(text(s)).value_or(static_cast<qint64>(whaleOISettingSpec(s).saveDefault));
}

double WhaleOISettings::numberValue(WhaleOISetting s) const
{
    // The default steps in only when the text does not parse; an entered "0" is kept as 0.
    return parseReal(text(s)).value_or(whaleOISettingSpec(s).saveDefault);
}

JsonBody WhaleOISettings::toBody() const
{
    JsonBody body;
    for (const WhaleOISetting s : kTopLevel)
        insertValue(body, *this, s);
    JsonBody liqFade;
    liqFade.insert(QStringLiteral("enabled"), liqFadeEnabled);
    for (const WhaleOISetting s : kLiqFade)
        insertValue(liqFade, *this, s);
    body.insert(QStringLiteral("liqFade"), liqFade);
    return body;
}

WhaleOISettingsRead readWhaleOISettings(const QJsonValue &data, const WhaleOISettings &current,
                                        std::optional<QByteArrayView> dataText)
{
    // Starting from a copy of current means that data which is not an object leaves the screen's
    // values as they were.
    WhaleOISettingsRead read{current, false};
    const auto object = asMap(data);
    if (!object) {
        read.malformed = true;
        return read;
    }
    // These are read before liqFade is examined, so a malformed liqFade returns new top-level
    // texts together with the liqFade texts from current.
    for (const WhaleOISetting s : {S::topN, S::orderAmount, S::stopLoss})
        readInto(read.settings, *object, dataText, s);

    const QJsonValue liqFadeValue = object->value(QLatin1StringView("liqFade"));
    QJsonObject liqFade;
    std::optional<QByteArray> liqFadeText;
    // A missing or null liqFade is not malformed: the object stays empty, so its nine fields get
    // their loading defaults and enabled becomes false.
    if (!liqFadeValue.isNull() && !liqFadeValue.isUndefined()) {
        if (!liqFadeValue.isObject()) {
            read.malformed = true;
            return read;
        }
        liqFade = liqFadeValue.toObject();
        if (dataText)
            liqFadeText = rawMemberText(*dataText, u"liqFade");
    }
    // This is only a view of the bytes liqFadeText owns, so liqFadeText must stay alive and
    // unchanged until the loop below ends.
    const std::optional<QByteArrayView> nestedText =
        liqFadeText ? std::optional<QByteArrayView>(*liqFadeText) : std::nullopt;
    // Covers indexes 3 to 11. It relies on all liqFade fields standing last in the enum; a
    // top-level field appended there would be looked up in the wrong object.
    for (std::size_t i = static_cast<std::size_t>(S::fadeOrderAmount); i < kWhaleOISettingCount;
         ++i)
        readInto(read.settings, liqFade, nestedText, static_cast<WhaleOISetting>(i));

    const QJsonValue enabled = liqFade.value(QLatin1StringView("enabled"));
    // A value such as 1 or "true" marks the reply malformed and keeps the switch from current,
    // though the texts read above are still handed over.
    if (enabled.isBool())
        read.settings.liqFadeEnabled = enabled.toBool();
    else if (enabled.isNull() || enabled.isUndefined())
        read.settings.liqFadeEnabled = false;
    else
        read.malformed = true;
    return read;
}
