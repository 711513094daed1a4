/*
 * Turns each change of an equaliser setting into a stored member, a Qt signal, a saved JSON record
 * and, except for the preset, a call of the EQ hook. Restoring, applying a preset and moving one
 * band all go through the same setters, so a single action can save and notify several times. The
 * visualizer values take a separate path and are not saved: new analysis values are blended into
 * the last ones, and removing the last analysis demand sets them back to zero.
 */
#include "audio/AudioStudioController.h"

#include "base/JsonSupport.h"
#include "base/StateWriter.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace {

struct SavedEQ
{
    bool enabled;
    EQPreset preset;
    QList<float> gains;
    float driveMix;
};

// All four fields must convert or the whole record is dropped, so a restore never mixes saved
// settings with defaults.
std::optional<SavedEQ> decodeSavedEQ(const QByteArray &bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const auto enabled = json::toBool(object.value(QLatin1String("enabled")));
    const auto presetText = json::toString(object.value(QLatin1String("preset")));
    const auto preset = presetText ? fromRawValue<EQPreset>(*presetText) : std::nullopt;
    const auto gains = json::toList(object.value(QLatin1String("gains")), json::toFloat);
    const auto driveMix = json::toFloat(object.value(QLatin1String("driveMix")));
    if (!enabled || !preset || !gains || !driveMix)
        return std::nullopt;
    return SavedEQ {*enabled, *preset, *gains, *driveMix};
}

// Each pair of weights sums to 1, so a steady input settles at its own value. With the spectrum
// weights, 0.5 rises to 0.86 on an input of 1 and falls only to 0.39 on an input of 0.
float smooth(float incoming, float old, AudioStudioController::Smoothing rise, AudioStudioController::Smoothing fall)
{
    const auto &weights = incoming > old ? rise : fall;
    return weights.newWeight * incoming + weights.oldWeight * old;
}

} // namespace

AudioStudioController::AudioStudioController(StateWriter *writer, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
{
    restore();
}

void AudioStudioController::restore()
{
    const auto saved = decodeSavedEQ(preferences::value(eqKey).toByteArray());
    if (!saved || saved->gains.size() != qsizetype(bandFrequencies.size()))
        return;
    // The record is fully decoded by now, which matters because each setter below saves again: the
    // first one already replaces the stored gains with those still held in memory.
    setEqEnabled(saved->enabled);
    setActivePreset(saved->preset);
    setBandGains(saved->gains);
    setDriveMix(saved->driveMix);
}

void AudioStudioController::persistEQ()
{
    QJsonObject object {
        {QStringLiteral("enabled"), m_eqEnabled},
        {QStringLiteral("preset"), rawValue(m_activePreset)},
        {QStringLiteral("gains"), json::fromList(m_bandGains, json::fromFloat)},
        {QStringLiteral("driveMix"), json::fromFloat(m_driveMix)},
    };
    const QByteArray record = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (!m_writer) {
        preferences::setValue(eqKey, record);
        return;
    }
    m_writer->submit(eqKey, [record] { preferences::setValue(eqKey, record); });
}

void AudioStudioController::notifyEQChanged()
{
    if (m_onEQChanged)
        m_onEQChanged();
}

// Storing comes first, so slots and the hook read the new value through the getters. There is no
// comparison with the old value: assigning an equal one also signals, saves and calls the hook.
template<typename T>
void AudioStudioController::assignAudioSetting(T &member, T value, void (AudioStudioController::*changed)())
{
    member = std::move(value);
    Q_EMIT(this->*changed)();
    persistEQ();
    notifyEQChanged();
}

void AudioStudioController::setEqEnabled(bool enabled)
{
    assignAudioSetting(m_eqEnabled, enabled, &AudioStudioController::eqEnabledChanged);
}

void AudioStudioController::setActivePreset(EQPreset preset)
{
    m_activePreset = preset;
    Q_EMIT activePresetChanged();
    persistEQ();
}

void AudioStudioController::setBandGains(const QList<float> &gains)
{
    assignAudioSetting(m_bandGains, gains, &AudioStudioController::bandGainsChanged);
}

void AudioStudioController::setDriveMix(float drive)
{
    assignAudioSetting(m_driveMix, drive, &AudioStudioController::driveMixChanged);
}

void AudioStudioController::setVisualizerMode(VisualizerMode mode)
{
    m_visualizerMode = mode;
    Q_EMIT visualizerModeChanged();
}

// Uses setBandGains rather than setBand, which would turn the preset into custom. The hook runs
// after each step and may see the new gains with the old drive; the last call sees them all.
void AudioStudioController::applyPreset(EQPreset preset)
{
    setActivePreset(preset);
    if (const auto sound = eqPreset::sound(preset)) {
        setBandGains(QList<float>(sound->gains.begin(), sound->gains.end()));
        setDriveMix(sound->drive);
    }
    setEqEnabled(true);
    notifyEQChanged();
}

void AudioStudioController::setBand(int index, float gain)
{
    if (index < 0 || index >= m_bandGains.size())
        return;
    // A gain that is not a number would pass both comparisons untouched; it counts as the top of the range.
    const float clamped = std::isnan(gain) ? maxGain : std::max(std::min(gain, maxGain), minGain);
    QList<float> gains = m_bandGains;
    gains[index] = clamped;
    setBandGains(gains);
    if (m_activePreset != EQPreset::custom)
        setActivePreset(EQPreset::custom);
    notifyEQChanged();
}

void AudioStudioController::resetVisualizer()
{
    m_spectrum = QList<float>(spectrumBandCount, 0.0f);
    Q_EMIT spectrumChanged();
    m_vuLeft = 0.0f;
    Q_EMIT vuLeftChanged();
    m_vuRight = 0.0f;
    Q_EMIT vuRightChanged();
    m_waveform = QList<float>(waveformPointCount, 0.0f);
    Q_EMIT waveformChanged();
    m_isRealFFTActive = false;
    Q_EMIT isRealFFTActiveChanged();
}

void AudioStudioController::updateVisualizer(
    const QList<float> &spectrum, float vuLeft, float vuRight, const QList<float> &waveform)
{
    // The shorter length wins: extra input bands are ignored, and missing ones keep their last
    // value. The waveform below is replaced whole, unsmoothed.
    const qsizetype count = std::min(spectrum.size(), m_spectrum.size());
    for (qsizetype i = 0; i < count; ++i)
        m_spectrum[i] = smooth(spectrum[i], m_spectrum[i], spectrumRise, spectrumFall);
    Q_EMIT spectrumChanged();
    m_vuLeft = smooth(vuLeft, m_vuLeft, vuRise, vuFall);
    Q_EMIT vuLeftChanged();
    m_vuRight = smooth(vuRight, m_vuRight, vuRise, vuFall);
    Q_EMIT vuRightChanged();
    m_waveform = waveform;
    Q_EMIT waveformChanged();
    m_isRealFFTActive = true;
    Q_EMIT isRealFFTActiveChanged();
}

void AudioStudioController::addAnalysisDemand()
{
    ++m_analysisDemand;
    Q_EMIT analysisDemandChanged();
}

void AudioStudioController::removeAnalysisDemand()
{
    if (m_analysisDemand == 0)
        return;
    --m_analysisDemand;
    Q_EMIT analysisDemandChanged();
    // An unmatched call has returned above, so the reset runs only on the step from 1 to 0, after
    // listeners were told of the zero count.
    if (m_analysisDemand == 0)
        resetVisualizer();
}
