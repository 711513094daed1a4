#pragma once

#include "audio/EQPreset.h"
#include "base/AppLanguage.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the studio cluster's five buttons show: the record button (enabled, recording, its text and help), the
// reveal button, and whether the EQ, ambience and visualizer buttons are lit, with their help texts. It follows
// the store, its recorder, studio controller and ambience mixer.
class StudioClusterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(bool showVisualizer READ showVisualizer WRITE setShowVisualizer NOTIFY showVisualizerChanged)

    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY recordChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordChanged)
    Q_PROPERTY(QString recordText READ recordText NOTIFY recordChanged)
    Q_PROPERTY(QString recordHelp READ recordHelp NOTIFY recordHelpChanged)
    Q_PROPERTY(bool revealShown READ revealShown NOTIFY recordChanged)
    Q_PROPERTY(QString revealHelp READ revealHelp NOTIFY englishChanged)
    Q_PROPERTY(bool eqLit READ eqLit NOTIFY eqChanged)
    Q_PROPERTY(QString eqHelp READ eqHelp NOTIFY englishChanged)
    Q_PROPERTY(bool ambienceLit READ ambienceLit NOTIFY ambienceChanged)
    // The number of channels that sound, shown only while lit; empty otherwise.
    Q_PROPERTY(QString ambienceCount READ ambienceCount NOTIFY ambienceChanged)
    Q_PROPERTY(QString ambienceHelp READ ambienceHelp NOTIFY englishChanged)
    Q_PROPERTY(bool visualizerLit READ visualizerLit NOTIFY showVisualizerChanged)
    Q_PROPERTY(QString visualizerHelp READ visualizerHelp NOTIFY englishChanged)

public:
    explicit StudioClusterModel(QObject *parent = nullptr);

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);
    bool english() const { return m_language == AppLanguage::en; }
    void setEnglish(bool english);
    bool showVisualizer() const { return m_showVisualizer; }
    void setShowVisualizer(bool shown);

    // Only a station can be recorded: not with none, nor while an episode plays (even to stop a recording).
    static bool recordEnabled(bool hasStation, bool hasEpisode);
    // While recording the size so far; otherwise where recordings go, under the last start's or write's error
    // when there is one.
    static QString recordHelp(bool recording, const QString &formattedSize, const QString &statusMessage,
        const QString &folder, AppLanguage language);
    // The path with the home folder written "~".
    static QString homeAbbreviated(const QString &path);
    // Lit while the equaliser is on and changes the sound: a preset other than flat, or some drive.
    static bool eqLit(bool enabled, EQPreset preset, float drive);
    static QString revealHelp(AppLanguage language);
    static QString eqHelp(AppLanguage language);
    static QString ambienceHelp(AppLanguage language);
    static QString visualizerHelp(AppLanguage language);

    bool recordEnabled() const;
    bool recording() const;
    // "REC", or the recording's clock while one runs.
    QString recordText() const;
    QString recordHelp() const;
    bool revealShown() const;
    QString revealHelp() const { return revealHelp(m_language); }
    bool eqLit() const;
    QString eqHelp() const { return eqHelp(m_language); }
    bool ambienceLit() const;
    QString ambienceCount() const;
    QString ambienceHelp() const { return ambienceHelp(m_language); }
    bool visualizerLit() const { return m_showVisualizer; }
    QString visualizerHelp() const { return visualizerHelp(m_language); }

Q_SIGNALS:
    void storeChanged();
    void englishChanged();
    void showVisualizerChanged();
    void recordChanged();
    // With recordChanged, and with each block the recorder writes, whose running size the help shows.
    void recordHelpChanged();
    void eqChanged();
    void ambienceChanged();

private:
    QPointer<RadioStore> m_store;
    AppLanguage m_language = appLanguage::fallback;
    bool m_showVisualizer = false;
};
