/*
 * Gives each preset its name in the chosen language and the gains and drive it stands for; both
 * lookups are fixed data without state.
 */
#include "audio/EQPreset.h"

namespace eqPreset {

QString label(EQPreset preset, AppLanguage language)
{
    // Each row holds the Norwegian text before the English.
    static constexpr std::array<appLanguage::LabelRow<EQPreset>, 7> rows {{
        {EQPreset::flat, "Hi-Fi Flat", "Hi-Fi Flat"},
        {EQPreset::bassBoost, "Bass Boost", "Bass Boost"},
        {EQPreset::lateNight, "Sen kveld", "Late Night"},
        {EQPreset::vintageAM, "1960s AM-radio", "1960s AM Radio"},
        {EQPreset::tubeWarmth, "Varm rørforsterker", "Warm Tube Amp"},
        {EQPreset::punkMarshall, "Punk Marshall", "Punk Marshall"},
        {EQPreset::custom, "Egendefinert", "Custom"},
    }};
    return appLanguage::label(rows, preset, language);
}

// All gains lie within ±12 dB, which matters because applyPreset stores them without the clamp
// that setBand applies. The switch has no default, so compilers can warn when a new enumerator is
// left out.
std::optional<Sound> sound(EQPreset preset)
{
    switch (preset) {
    case EQPreset::flat:
        return Sound {{0, 0, 0, 0, 0, 0, 0}, 0};
    case EQPreset::bassBoost:
        return Sound {{6, 4.5f, 1.5f, 0, 0, 1, 1.5f}, 0};
    case EQPreset::lateNight:
        return Sound {{2.5f, 1.5f, -1, -1.5f, 0, 2, 3}, 0};
    case EQPreset::vintageAM:
        return Sound {{-12, -10, -2, 6.5f, 5, -9, -12}, 18};
    case EQPreset::tubeWarmth:
        return Sound {{3.5f, 2.5f, 1.5f, 0.5f, -0.5f, -1.5f, -2.5f}, 8};
    case EQPreset::punkMarshall:
        return Sound {{2.5f, 1, 4.5f, 5.5f, 4, 2.5f, 1}, 16};
    case EQPreset::custom:
        break;
    }
    return std::nullopt;
}

} // namespace eqPreset
