/*
 * Ties each visualizer mode to a raw string and to a Norwegian and an English display name. A new
 * mode needs a row in both tables, and label finds no name for a value without one.
 */
#pragma once

#include "base/RawValues.h"
#include "base/AppLanguage.h"

#include <QMetaType>
#include <QString>

// What the live visualizer bar draws; not saved.
enum class VisualizerMode { spectrum, vuMeters, oscilloscope };

template<> struct RawValueTable<VisualizerMode>
{
    static constexpr std::array<RawValueRow<VisualizerMode>, 3> rows {{
        {VisualizerMode::spectrum, "spectrum"},
        {VisualizerMode::vuMeters, "vuMeters"},
        {VisualizerMode::oscilloscope, "oscilloscope"},
    }};
};

namespace visualizerMode {

inline QString label(VisualizerMode mode, AppLanguage language)
{
    // The array size is written out and has to grow with the rows.
    static constexpr std::array<appLanguage::LabelRow<VisualizerMode>, 3> rows {{
        {VisualizerMode::spectrum, "Spektrum", "Spectrum"},
        {VisualizerMode::vuMeters, "VU-meter", "VU-meter"},
        {VisualizerMode::oscilloscope, "Oscilloskop", "Oscilloscope"},
    }};
    return appLanguage::label(rows, mode, language);
}

} // namespace visualizerMode

// Stands outside the namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(VisualizerMode)
