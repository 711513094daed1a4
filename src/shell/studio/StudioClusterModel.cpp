/*
 * Works out the texts and lit states of the studio controls from the recorder, studio controller
 * and ambience mixer of one RadioStore. Their many signals are merged into a few of the model's
 * own, and the getters read the store afresh on each call, so no playback or recording state is
 * kept here. The static functions hold the rules on plain values, while the getters of the same
 * name fetch those values and supply a fallback when there is no store.
 */
#include "StudioClusterModel.h"

#include "store/RadioStore.h"

#include <QDir>

StudioClusterModel::StudioClusterModel(QObject *parent)
    : QObject(parent)
{
    // Whatever changes the record button can change its help too, so one signal brings the other.
    // The reverse does not hold: a growing byte count touches the help alone and is connected
    // straight to recordHelpChanged.
    connect(this, &StudioClusterModel::recordChanged, this, &StudioClusterModel::recordHelpChanged);
}

void StudioClusterModel::setStore(RadioStore *store)
{
    if (m_store == store)
        return;
    // The recorder, studio controller and mixer are senders of their own. Disconnecting only the
    // store would leave the old ones driving this model.
    if (m_store) {
        m_store->disconnect(this);
        m_store->recorder()->disconnect(this);
        m_store->studio()->disconnect(this);
        m_store->ambience()->disconnect(this);
    }
    m_store = store;
    if (store) {
        // The station and the episode together decide recordEnabled.
        for (auto signal : {&RadioStore::currentChanged, &RadioStore::currentEpisodeChanged})
            connect(store, signal, this, &StudioClusterModel::recordChanged);
        const RadioRecorder *recorder = store->recorder();
        for (auto signal : {&RadioRecorder::isRecordingChanged, &RadioRecorder::elapsedSecondsChanged,
                 &RadioRecorder::lastSavedURLChanged, &RadioRecorder::statusMessageChanged})
            connect(recorder, signal, this, &StudioClusterModel::recordChanged);
        connect(recorder, &RadioRecorder::bytesRecordedChanged, this, &StudioClusterModel::recordHelpChanged);
        const AudioStudioController *studio = store->studio();
        // These three are the inputs of eqLit.
        for (auto signal : {&AudioStudioController::eqEnabledChanged, &AudioStudioController::activePresetChanged,
                 &AudioStudioController::driveMixChanged})
            connect(studio, signal, this, &StudioClusterModel::eqChanged);
        connect(store->ambience(), &AmbienceMixer::activityChanged, this, &StudioClusterModel::ambienceChanged);
    }
    Q_EMIT storeChanged();
    // Sent for a null store as well, because the getters then change to their fallbacks: "REC",
    // unlit controls and an empty count.
    Q_EMIT recordChanged();
    Q_EMIT eqChanged();
    Q_EMIT ambienceChanged();
}

void StudioClusterModel::setEnglish(bool english)
{
    const AppLanguage language = english ? AppLanguage::en : AppLanguage::no;
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT englishChanged();
    // The record help is worded by language but has its own notifier, which recordChanged sets off
    // through the connection made in the constructor.
    Q_EMIT recordChanged();
}

void StudioClusterModel::setShowVisualizer(bool shown)
{
    if (m_showVisualizer == shown)
        return;
    m_showVisualizer = shown;
    Q_EMIT showVisualizerChanged();
}

bool StudioClusterModel::recordEnabled(bool hasStation, bool hasEpisode)
{
    // An episode rules recording out even while a station is still set.
    return hasStation && !hasEpisode;
}

QString StudioClusterModel::recordHelp(bool recording, const QString &formattedSize, const QString &statusMessage,
    const QString &folder, AppLanguage language)
{
    // While recording, the size takes the place of the folder, and a status message is not shown
    // even if it is an error.
    if (recording)
        return appLanguage::pick(language, QStringLiteral("Stopp opptak ("), QStringLiteral("Stop recording ("))
            + formattedSize + QLatin1Char(')');
    // Built before the error check because an error goes on a line above this text and does not
    // replace it.
    const QString usual = appLanguage::pick(language, QStringLiteral("Ta opp radiostrøm til "),
                              QStringLiteral("Record live radio stream to "))
        + homeAbbreviated(folder);
    // The recorder has no other way to tell that a recording failed to start or broke off.
    if (RadioRecorder::isErrorText(statusMessage))
        return statusMessage + QLatin1Char('\n') + usual;
    return usual;
}

QString StudioClusterModel::homeAbbreviated(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash belongs to the test, so that only whole folder names match. With the home folder
    // /home/me, "/home/me/Music" becomes "~/Music", while "/home/me2/Music" stays as it is.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

bool StudioClusterModel::eqLit(bool enabled, EQPreset preset, float drive)
{
    // Drive counts even with the flat preset: flat with a drive of 10 is lit, flat with 0 is not,
    // and nothing is lit while the EQ is off.
    return enabled && (preset != EQPreset::flat || drive > 0);
}

QString StudioClusterModel::revealHelp(AppLanguage language)
{
    return appLanguage::pick(language, QStringLiteral("Vis siste opptak i filbehandleren"),
        QStringLiteral("Reveal last recording in the file manager"));
}

QString StudioClusterModel::eqHelp(AppLanguage language)
{
    return appLanguage::pick(
        language, QStringLiteral("7-bånds EQ & vintage-filter"), QStringLiteral("7-Band EQ & vintage filter"));
}

QString StudioClusterModel::ambienceHelp(AppLanguage language)
{
    return appLanguage::pick(language, QStringLiteral("Ambience-mikser (regn, vinyl, peis, kafé, pub)"),
        QStringLiteral("Ambience Mixer (rain, vinyl, fireplace, café, pub)"));
}

QString StudioClusterModel::visualizerHelp(AppLanguage language)
{
    return appLanguage::pick(language, QStringLiteral("Vis/skjul sanntids visualizer (Spektrum / VU / Oscilloskop)"),
        QStringLiteral("Toggle live visualizer (Spectrum / VU / Oscilloscope)"));
}

bool StudioClusterModel::recordEnabled() const
{
    return m_store && recordEnabled(m_store->current().has_value(), m_store->currentEpisode().has_value());
}

bool StudioClusterModel::recording() const
{
    return m_store && m_store->recorder()->isRecording();
}

QString StudioClusterModel::recordText() const
{
    // recording() is true only with a store, so m_store can be used here without another check.
    return recording() ? m_store->recorder()->formattedElapsed() : QStringLiteral("REC");
}

QString StudioClusterModel::recordHelp() const
{
    // Without a store there is no recorder to ask for its folder, so the static recordings
    // directory is named instead.
    if (!m_store)
        return recordHelp(false, {}, {}, RadioRecorder::recordingsDirectory(), m_language);
    const RadioRecorder *recorder = m_store->recorder();
    return recordHelp(recorder->isRecording(), recorder->formattedSize(), recorder->statusMessage(),
        recorder->directory(), m_language);
}

bool StudioClusterModel::revealShown() const
{
    // Hidden during a recording, even when an earlier one has left a saved URL.
    return m_store && !m_store->recorder()->isRecording() && !m_store->recorder()->lastSavedURL().isEmpty();
}

bool StudioClusterModel::eqLit() const
{
    // Without a store there is no studio controller to read, so the EQ counts as unlit.
    if (!m_store)
        return false;
    const AudioStudioController *studio = m_store->studio();
    return eqLit(studio->eqEnabled(), studio->activePreset(), studio->driveMix());
}

bool StudioClusterModel::ambienceLit() const
{
    return m_store && m_store->ambience()->isActive();
}

QString StudioClusterModel::ambienceCount() const
{
    // ambienceLit() also covers the missing store. With nothing active the text is empty rather
    // than "0".
    return ambienceLit() ? QString::number(m_store->ambience()->activeCount()) : QString();
}
