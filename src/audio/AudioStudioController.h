#pragma once

#include "audio/EQPreset.h"
#include "audio/EqualizerBands.h"
#include "audio/VisualizerMode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class StateWriter;

// The listener's sound settings (equaliser switch, preset, seven band gains, drive) and the smoothed analysis
// values the visualizer draws. The settings are saved as one JSON record in the preferences after every change and
// restored at construction; every change the audio path must follow also calls the EQ hook. Given a writer, the
// record is saved on its thread; the writer must outlive the controller or be taken away first.
class AudioStudioController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool eqEnabled READ eqEnabled WRITE setEqEnabled NOTIFY eqEnabledChanged)
    Q_PROPERTY(EQPreset activePreset READ activePreset WRITE setActivePreset NOTIFY activePresetChanged)
    Q_PROPERTY(QList<float> bandGains READ bandGains WRITE setBandGains NOTIFY bandGainsChanged)
    Q_PROPERTY(float driveMix READ driveMix WRITE setDriveMix NOTIFY driveMixChanged)
    Q_PROPERTY(QList<float> spectrum READ spectrum NOTIFY spectrumChanged)
    Q_PROPERTY(float vuLeft READ vuLeft NOTIFY vuLeftChanged)
    Q_PROPERTY(float vuRight READ vuRight NOTIFY vuRightChanged)
    Q_PROPERTY(QList<float> waveform READ waveform NOTIFY waveformChanged)
    Q_PROPERTY(bool isRealFFTActive READ isRealFFTActive NOTIFY isRealFFTActiveChanged)
    Q_PROPERTY(VisualizerMode visualizerMode READ visualizerMode WRITE setVisualizerMode NOTIFY visualizerModeChanged)
    Q_PROPERTY(int analysisDemand READ analysisDemand NOTIFY analysisDemandChanged)

public:
    static inline const QString eqKey = QStringLiteral("quillbrassaEQ_v1");
    static constexpr const std::array<float, 7> &bandFrequencies = equalizerBandFrequencies;
    static constexpr int spectrumBandCount = 24;
    static constexpr int waveformPointCount = 64;
    static constexpr float minGain = -12.0f;
    static constexpr float maxGain = 12.0f;

    // Asymmetric smoothing of the analysis: a level that rises takes most of the new value at once, one that falls
    // or stays decays slowly. Each pair weighs (new, old).
    struct Smoothing
    {
        float newWeight;
        float oldWeight;
    };
    static constexpr Smoothing spectrumRise {0.72f, 0.28f};
    static constexpr Smoothing spectrumFall {0.22f, 0.78f};
    static constexpr Smoothing vuRise {0.75f, 0.25f};
    static constexpr Smoothing vuFall {0.2f, 0.8f};

    // Without a writer each save is written before the change returns.
    explicit AudioStudioController(StateWriter *writer = nullptr, QObject *parent = nullptr);

    // From now on saves are written here (nullptr: at once, in the caller's thread).
    void setStateWriter(StateWriter *writer) { m_writer = writer; }

    bool eqEnabled() const { return m_eqEnabled; }
    EQPreset activePreset() const { return m_activePreset; }
    const QList<float> &bandGains() const { return m_bandGains; }
    float driveMix() const { return m_driveMix; }
    const QList<float> &spectrum() const { return m_spectrum; }
    float vuLeft() const { return m_vuLeft; }
    float vuRight() const { return m_vuRight; }
    const QList<float> &waveform() const { return m_waveform; }
    bool isRealFFTActive() const { return m_isRealFFTActive; }
    VisualizerMode visualizerMode() const { return m_visualizerMode; }

    // Each assignment is stored and saved; all but the preset also call the EQ hook.
    void setEqEnabled(bool enabled);
    void setActivePreset(EQPreset preset);
    void setBandGains(const QList<float> &gains);
    void setDriveMix(float drive);
    void setVisualizerMode(VisualizerMode mode);

    // Called synchronously after every change the audio path must follow; installed by the store.
    void setOnEQChanged(std::function<void()> hook) { m_onEQChanged = std::move(hook); }

    // Selects a preset and switches the equaliser on; `custom` keeps the current gains and drive.
    Q_INVOKABLE void applyPreset(EQPreset preset);
    // Sets one band, clamped to ±12 dB, and makes the preset `custom`; an index outside the bands is ignored.
    Q_INVOKABLE void setBand(int index, float gain);

    void resetVisualizer();
    void updateVisualizer(const QList<float> &spectrum, float vuLeft, float vuRight, const QList<float> &waveform);

    // The live analysis (spectrum, VU, waveform) is computed only while a view shows it. A view that shows these
    // values calls addAnalysisDemand() when it comes on screen (the window exposed and the view visible) and
    // removeAnalysisDemand() once when it goes; the decoder analyses while the count is above zero, and the first
    // values after a raise are live within one analysis period (32 ms). When the count returns to zero the values
    // go back to rest, so the next view starts from live data rather than from what was shown last.
    Q_INVOKABLE void addAnalysisDemand();
    Q_INVOKABLE void removeAnalysisDemand(); // never below zero
    int analysisDemand() const { return m_analysisDemand; }

Q_SIGNALS:
    void eqEnabledChanged();
    void activePresetChanged();
    void bandGainsChanged();
    void driveMixChanged();
    void spectrumChanged();
    void vuLeftChanged();
    void vuRightChanged();
    void waveformChanged();
    void isRealFFTActiveChanged();
    void visualizerModeChanged();
    void analysisDemandChanged();

private:
    // Stores, notifies, saves and calls the EQ hook, in that order.
    template<typename T> void assignAudioSetting(T &member, T value, void (AudioStudioController::*changed)());
    void restore();
    void persistEQ();
    void notifyEQChanged();

    bool m_eqEnabled = true;
    EQPreset m_activePreset = EQPreset::flat;
    QList<float> m_bandGains = QList<float>(7, 0.0f);
    float m_driveMix = 0.0f;
    QList<float> m_spectrum = QList<float>(spectrumBandCount, 0.0f);
    float m_vuLeft = 0.0f;
    float m_vuRight = 0.0f;
    QList<float> m_waveform = QList<float>(waveformPointCount, 0.0f);
    bool m_isRealFFTActive = false;
    VisualizerMode m_visualizerMode = VisualizerMode::spectrum;
    int m_analysisDemand = 0;
    std::function<void()> m_onEQChanged;
    StateWriter *m_writer = nullptr;
};
