/*
 * Names the background loops and maps each one to its stored text, its label in two languages and
 * its sound resource. The lookups go through constexpr tables keyed by the enumerator, so a new
 * channel needs a row in all three tables and a larger array size. The enumerator values also
 * serve the mixer as array indices, which ties their order to its level arrays.
 */
#pragma once

#include "base/RawValues.h"
#include "base/AppLanguage.h"

#include <QMetaType>
#include <QString>

// The five background loops, in the order of every list and loop over them.
enum class AmbienceChannel { rain, vinyl, fireplace, cafe, londonPub };

template<> struct RawValueTable<AmbienceChannel>
{
    static constexpr std::array<RawValueRow<AmbienceChannel>, 5> rows {{
        {AmbienceChannel::rain, "rain"},
        {AmbienceChannel::vinyl, "vinyl"},
        {AmbienceChannel::fireplace, "fireplace"},
        {AmbienceChannel::cafe, "cafe"},
        {AmbienceChannel::londonPub, "londonPub"},
    }};
};

namespace ambienceChannel {

inline QString label(AmbienceChannel channel, AppLanguage language)
{
    // Norwegian text comes first and English second in each row.
    static constexpr std::array<appLanguage::LabelRow<AmbienceChannel>, 5> rows {{
        {AmbienceChannel::rain, "Regn mot ruta", "Rain on Window"},
        {AmbienceChannel::vinyl, "Vinyl-knitring", "Vinyl Crackle"},
        {AmbienceChannel::fireplace, "Peiskos", "Fireplace"},
        {AmbienceChannel::cafe, "Kafé-summing", "Café Murmur"},
        {AmbienceChannel::londonPub, "London-pub / bar", "London Pub & Bar"},
    }};
    return appLanguage::label(rows, channel, language);
}

// The loop's resource name (extension "m4a"); the pub's does not follow its raw value.
inline QString resourceName(AmbienceChannel channel)
{
    static constexpr std::array<RawValueRow<AmbienceChannel>, 5> rows {{
        {AmbienceChannel::rain, "ambience-rain"},
        {AmbienceChannel::vinyl, "ambience-vinyl"},
        {AmbienceChannel::fireplace, "ambience-fireplace"},
        {AmbienceChannel::cafe, "ambience-cafe"},
        {AmbienceChannel::londonPub, "ambience-pub"},
    }};
    return textOf(rows, channel);
}

} // namespace ambienceChannel

// Stands at global scope because the macro specialises a Qt template; it lets a channel travel in
// a QVariant.
Q_DECLARE_METATYPE(AmbienceChannel)
