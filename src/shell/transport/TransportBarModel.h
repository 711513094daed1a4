#pragma once

#include "engine/RadioPlaybackState.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the transport bar's buttons and scrubber show, over the store; back and forward call Store.previous() and
// Store.next(). Glyphs are symbol names of the shared symbol table; the texts are Norwegian in both languages.
class TransportBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)

    Q_PROPERTY(QString backSymbol READ backSymbol NOTIFY changed)
    Q_PROPERTY(QString backHelp READ backHelp NOTIFY changed)
    Q_PROPERTY(QString forwardSymbol READ forwardSymbol NOTIFY changed)
    Q_PROPERTY(QString forwardHelp READ forwardHelp NOTIFY changed)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY changed)
    Q_PROPERTY(qreal playSymbolOffset READ playSymbolOffset NOTIFY changed)
    Q_PROPERTY(QString playHelp READ playHelp NOTIFY changed)
    Q_PROPERTY(QString artworkSymbol READ artworkSymbol NOTIFY changed)
    Q_PROPERTY(bool saveShown READ saveShown NOTIFY changed)
    Q_PROPERTY(bool saveLit READ saveLit NOTIFY changed)
    Q_PROPERTY(QString saveSymbol READ saveSymbol NOTIFY changed)
    Q_PROPERTY(QString saveHelp READ saveHelp NOTIFY changed)
    Q_PROPERTY(bool meterActive READ meterActive NOTIFY changed)
    Q_PROPERTY(QString muteSymbol READ muteSymbol NOTIFY muteChanged)
    Q_PROPERTY(QString muteHelp READ muteHelp CONSTANT)

    Q_PROPERTY(bool scrubberShown READ scrubberShown NOTIFY changed)
    Q_PROPERTY(double scrubberTo READ scrubberTo NOTIFY positionChanged)
    Q_PROPERTY(double scrubberValue READ scrubberValue NOTIFY positionChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)

public:
    explicit TransportBarModel(QObject *parent = nullptr);

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);

    // The rules, from plain values.
    static QString backSymbol(bool episode);
    static QString backHelp(bool episode);
    static QString forwardSymbol(bool episode);
    static QString forwardHelp(bool episode);
    static QString playSymbol(const RadioPlaybackState &state);
    // The play triangle sits 1 pixel right of the centre, the pause bars on it.
    static qreal playSymbolOffset(const RadioPlaybackState &state);
    static QString playHelp(const RadioPlaybackState &state);
    static QString artworkSymbol(bool episode);
    static QString saveSymbol(bool saved);
    static QString saveHelp(bool saved);
    static QString muteSymbol(double volume);
    // The scrubber runs from 0 to the larger of the length and 1; an unknown or endless length counts as 0.
    static double scrubberTo(double duration);
    static double scrubberValue(double elapsed, double duration);

    // The volume and the remembered volume after a press of the mute button.
    struct Mute
    {
        double volume;
        double lastVolume;
        bool operator==(const Mute &) const = default;
    };
    static Mute mute(double volume, double lastVolume);

    QString backSymbol() const;
    QString backHelp() const;
    QString forwardSymbol() const;
    QString forwardHelp() const;
    QString playSymbol() const;
    qreal playSymbolOffset() const;
    QString playHelp() const;
    QString artworkSymbol() const;
    bool saveShown() const;
    bool saveLit() const;
    QString saveSymbol() const;
    QString saveHelp() const;
    bool meterActive() const;
    QString muteSymbol() const;
    static QString muteHelp();
    bool scrubberShown() const;
    double scrubberTo() const;
    double scrubberValue() const;
    QString elapsedText() const;
    QString durationText() const;

    // Mutes, remembering the volume, or sets the remembered one; returns what is to be remembered now (the main
    // view keeps it).
    Q_INVOKABLE double toggleMute(double lastVolume);

Q_SIGNALS:
    void storeChanged();
    // Anything but the episode's position and length and the volume.
    void changed();
    // The volume, which a drag of the volume slider changes at every pointer move.
    void muteChanged();
    void positionChanged();

private:
    bool hasEpisode() const;

    QPointer<RadioStore> m_store;
};
