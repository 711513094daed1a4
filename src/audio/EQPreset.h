#pragma once

#include "base/RawValues.h"
#include "base/AppLanguage.h"

#include <QMetaType>
#include <QString>
#include <array>
#include <optional>

// The equaliser presets, in picker order; stored in the saved EQ record as their raw value (the case name).
enum class EQPreset { flat, bassBoost, lateNight, vintageAM, tubeWarmth, punkMarshall, custom };

template<> struct RawValueTable<EQPreset>
{
    static constexpr std::array<RawValueRow<EQPreset>, 7> rows {{
        {EQPreset::flat, "flat"},
        {EQPreset::bassBoost, "bassBoost"},
        {EQPreset::lateNight, "lateNight"},
        {EQPreset::vintageAM, "vintageAM"},
        {EQPreset::tubeWarmth, "tubeWarmth"},
        {EQPreset::punkMarshall, "punkMarshall"},
        {EQPreset::custom, "custom"},
    }};
};

namespace eqPreset {

QString label(EQPreset preset, AppLanguage language);

// What a preset sets: a gain in dB per band (60 Hz first) and the drive in percent.
struct Sound
{
    std::array<float, 7> gains;
    float drive;
};

// Nothing for `custom`, which keeps the listener's own settings.
std::optional<Sound> sound(EQPreset preset);

} // namespace eqPreset

Q_DECLARE_METATYPE(EQPreset)
