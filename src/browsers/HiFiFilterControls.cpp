/*
 * Lets a filter bar read and edit the store's filter without keeping a copy. Getters ask the store
 * on each call; setters take the current filter, change one field and write the whole back. The
 * store's change signal is passed on as filterChanged, so edits made elsewhere reach the bar too.
 * Without a store, reads give a default filter and writes do nothing.
 */
#include "browsers/HiFiFilterControls.h"

HiFiFilterControls::HiFiFilterControls(QObject *parent)
    : QObject(parent)
{
}

const QList<qint64> &HiFiFilterControls::bitrates()
{
    // The 0 must stay first: bitrateChoices words that position as "all" and builds the rest from
    // the numbers.
    static const QList<qint64> values {0, 128, 192, 256, 320};
    return values;
}

void HiFiFilterControls::setStore(RadioStore *store)
{
    if (store == m_store)
        return;
    // Stops the former store from signalling through this object. On the first call the connection
    // is empty and this does nothing.
    disconnect(m_following);
    m_store = store;
    if (store)
        m_following = connect(store, &RadioStore::hifiFilterChanged, this, &HiFiFilterControls::filterChanged);
    Q_EMIT storeChanged();
    // The new store may hold another filter, so the values bound to this signal must be read
    // again.
    Q_EMIT filterChanged();
}

void HiFiFilterControls::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT englishChanged();
}

HiFiFilter HiFiFilterControls::filter() const
{
    return m_store ? m_store->hifiFilter() : HiFiFilter {};
}

// Emits nothing itself; filterChanged comes back through the connection made in setStore.
void HiFiFilterControls::write(const HiFiFilter &filter)
{
    if (m_store)
        m_store->setHifiFilter(filter);
}

bool HiFiFilterControls::losslessOnly() const
{
    return filter().losslessOnly;
}

void HiFiFilterControls::setLosslessOnly(bool on)
{
    HiFiFilter next = filter();
    next.losslessOnly = on;
    write(next);
}

int HiFiFilterControls::codecIndex() const
{
    return int(audioCodecFilter::allCases().indexOf(filter().codec));
}

void HiFiFilterControls::setCodecIndex(int index)
{
    const QList<AudioCodecFilter> &codecs = audioCodecFilter::allCases();
    if (index < 0 || index >= codecs.size())
        return;
    HiFiFilter next = filter();
    next.codec = codecs.at(index);
    write(next);
}

int HiFiFilterControls::bitrateIndex() const
{
    // A minimum of 256 gives 3; one outside the list, such as 200, gives -1.
    return int(bitrates().indexOf(filter().minBitrate));
}

void HiFiFilterControls::setBitrateIndex(int index)
{
    if (index < 0 || index >= bitrates().size())
        return;
    HiFiFilter next = filter();
    next.minBitrate = bitrates().at(index);
    write(next);
}

bool HiFiFilterControls::active() const
{
    return filter().isActive();
}

QStringList HiFiFilterControls::codecChoices()
{
    QStringList choices;
    for (const AudioCodecFilter codec : audioCodecFilter::allCases())
        choices.append(audioCodecFilter::rawValue(codec));
    return choices;
}

QStringList HiFiFilterControls::bitrateChoices() const
{
    QStringList choices {m_english ? QStringLiteral("All kbps") : QStringLiteral("Alle kbps")};
    // Starts at 1 because position 0 is already worded, which keeps positions equal to those in
    // bitrates(): 2 is "192k+".
    for (qsizetype i = 1; i < bitrates().size(); ++i)
        choices.append(QString::number(bitrates().at(i)) + QStringLiteral("k+"));
    return choices;
}

QString HiFiFilterControls::losslessLabel() const
{
    return m_english ? QStringLiteral("Lossless (FLAC)") : QStringLiteral("Tapsfri (FLAC)");
}

QString HiFiFilterControls::fetchLabel() const
{
    return m_english ? QStringLiteral("Fetch FLAC") : QStringLiteral("Hent FLAC");
}

QString HiFiFilterControls::resetLabel() const
{
    return m_english ? QStringLiteral("Reset") : QStringLiteral("Nullstill");
}

void HiFiFilterControls::fetchLossless()
{
    // write checks for a store by itself, but the load below would go through a null pointer.
    if (!m_store)
        return;
    HiFiFilter next = filter();
    next.codec = AudioCodecFilter::flac;
    write(next);
    m_store->loadHiFiStations(AudioCodecFilter::flac);
}

void HiFiFilterControls::reset()
{
    write(HiFiFilter {});
}
