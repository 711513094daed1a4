#pragma once

#include "services/HiFiFilter.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the Hi-Fi filter bar edits and shows. Every edit writes the whole filter through the store's setter, so
// each filtered list hears one change.
class HiFiFilterControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(bool losslessOnly READ losslessOnly WRITE setLosslessOnly NOTIFY filterChanged)
    // Positions in `codecChoices` and `bitrateChoices`; -1 for a minimum bitrate that is none of the choices.
    Q_PROPERTY(int codecIndex READ codecIndex WRITE setCodecIndex NOTIFY filterChanged)
    Q_PROPERTY(int bitrateIndex READ bitrateIndex WRITE setBitrateIndex NOTIFY filterChanged)
    // The reset button shows while the filter is active.
    Q_PROPERTY(bool active READ active NOTIFY filterChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString codecLabel READ codecLabel CONSTANT)
    Q_PROPERTY(QString bitrateLabel READ bitrateLabel CONSTANT)
    Q_PROPERTY(QStringList codecChoices READ codecChoices CONSTANT)
    Q_PROPERTY(QStringList bitrateChoices READ bitrateChoices NOTIFY englishChanged)
    Q_PROPERTY(QString losslessLabel READ losslessLabel NOTIFY englishChanged)
    Q_PROPERTY(QString fetchLabel READ fetchLabel NOTIFY englishChanged)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY englishChanged)

public:
    explicit HiFiFilterControls(QObject *parent = nullptr);

    // The minimum bitrates of the "Bitrate" menu, in menu order.
    static const QList<qint64> &bitrates();

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);
    bool english() const { return m_english; }
    void setEnglish(bool english);

    bool losslessOnly() const;
    void setLosslessOnly(bool on);
    int codecIndex() const;
    void setCodecIndex(int index);
    int bitrateIndex() const;
    void setBitrateIndex(int index);
    bool active() const;

    // The same in both languages.
    static QString title() { return QStringLiteral("HI-FI"); }
    static QString codecLabel() { return QStringLiteral("Format"); }
    static QString bitrateLabel() { return QStringLiteral("Bitrate"); }
    static QStringList codecChoices();
    QStringList bitrateChoices() const;
    QString losslessLabel() const;
    QString fetchLabel() const;
    QString resetLabel() const;

    // "Hent FLAC": the codec becomes FLAC, the other two stay, and the directory's FLAC stations are loaded.
    // The view switches to the Search tab first.
    Q_INVOKABLE void fetchLossless();
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void storeChanged();
    void englishChanged();
    void filterChanged();

private:
    HiFiFilter filter() const;
    void write(const HiFiFilter &filter);

    QPointer<RadioStore> m_store;
    QMetaObject::Connection m_following;
    bool m_english = false;
};
