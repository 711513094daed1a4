// The store's commands that find stations in the directory: the four loads, the concierge and the roulette.

#include "store/RadioStore.h"

#include "base/TaskSupport.h"
#include "services/ConciergeParser.h"

#include <QRandomGenerator>

namespace {

// Cleared notices are copied from here: moving a fresh empty optional into a setter makes g++ 12 with
// AddressSanitizer warn of an uninitialised read.
const std::optional<QString> noNotice;

// The bound is exclusive, so a size of 14 gives 0 to 13. The size must be above zero;
// finishRoulette tests its lists for that before it draws.
qsizetype randomIndex(qsizetype size)
{
    return qsizetype(QRandomGenerator::global()->bounded(quint64(size)));
}

} // namespace

const std::array<RadioStore::RouletteCountry, 14> &RadioStore::rouletteCountries()
{
    static constexpr std::array<RouletteCountry, 14> countries {{
        {"JP", "Japan"},
        {"FR", "Frankrike"},
        {"BR", "Brasil"},
        {"IS", "Island"},
        {"GB", "Storbritannia"},
        {"IT", "Italia"},
        {"GR", "Hellas"},
        {"KR", "Sør-Korea"},
        {"DE", "Tyskland"},
        {"SE", "Sverige"},
        {"US", "USA"},
        {"NO", "Norge"},
        {"ES", "Spania"},
        {"JM", "Jamaica"},
    }};
    return countries;
}

// Shifts each letter by its distance from A into the regional indicator symbols, which fonts join
// in pairs as a flag: "NO" is 13 and 14, hence U+1F1F3 and U+1F1F4. Characters outside A to Z
// would land on unrelated symbols.
QString RadioStore::flag(const QString &countryCode)
{
    QString symbols;
    for (const QChar letter : countryCode.toUpper()) {
        const char32_t symbol = U'\U0001F1E6' + char32_t(letter.unicode() - u'A');
        symbols += QString::fromUcs4(&symbol, 1);
    }
    return symbols;
}

QString RadioStore::directoryCodecName(AudioCodecFilter codec)
{
    // The choice of all codecs is asked for as FLAC, and the empty notice in loadHiFiStations,
    // built from this name, then says FLAC too.
    if (codec == AudioCodecFilter::all)
        return QStringLiteral("FLAC");
    return audioCodecFilter::rawValue(codec).toUpper();
}

// The four loads share this counter, so the one started last wins: if loadPopular takes 1 and a
// search then takes 2, finishDirectoryLoad drops the popular reply even when it arrives last.
quint64 RadioStore::beginDirectoryLoad()
{
    const quint64 generation = ++m_directoryGeneration;
    setSearching(true);
    setSearchNotice(noNotice);
    return generation;
}

void RadioStore::search(const QString &query, const QString &countryCode, const QString &tag)
{
    const quint64 generation = beginDirectoryLoad();
    const auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    finishDirectoryLoad(this, m_client.search(query, given(countryCode), given(tag), directoryListLimit), generation,
        searchEmptyText, searchFailedText);
}

void RadioStore::loadPopular()
{
    const quint64 generation = beginDirectoryLoad();
    finishDirectoryLoad(this, m_client.fetchPopular(directoryListLimit), generation, std::nullopt, popularFailedText);
}

void RadioStore::loadLocal()
{
    const quint64 generation = beginDirectoryLoad();
    finishDirectoryLoad(
        this, m_client.fetchLocal(QStringLiteral("NO"), directoryListLimit), generation, std::nullopt, localFailedText);
}

void RadioStore::loadHiFiStations(AudioCodecFilter codec)
{
    const quint64 generation = beginDirectoryLoad();
    const QString name = directoryCodecName(codec);
    finishDirectoryLoad(this, m_client.fetchByCodec(name, directoryListLimit), generation,
        QStringLiteral("Fant ingen ") + name + QStringLiteral("-kanaler akkurat nå."), hiFiFailedText);
}

// The arguments are held by value because the caller has returned by the time a suspended request
// ends. The QPointer turns null if the store is destroyed meanwhile.
QCoro::Task<> RadioStore::finishDirectoryLoad(QPointer<RadioStore> self, QCoro::Task<QList<RadioStation>> request,
    quint64 generation, std::optional<QString> emptyNotice, QString failureNotice)
{
    auto outcome = co_await tasks::settle(std::move(request));
    // A stale reply leaves the searching flag alone: the newer load has set it and clears it
    // itself. The null test must come first, as the second test reads through self.
    if (!self || generation != self->m_directoryGeneration)
        co_return;
    if (outcome.value) {
        // Must be read before the next line moves the list away.
        const bool empty = outcome.value->isEmpty();
        self->setSearchResults(std::move(*outcome.value));
        if (empty && emptyNotice)
            self->setSearchNotice(emptyNotice);
    } else {
        self->setSearchResults({});
        self->setSearchNotice(failureNotice);
    }
    self->setSearching(false);
}

// Keeps a generation count apart from the directory loads, so neither kind cancels the other. A
// blank prompt returns before the count rises, which leaves a running query valid.
void RadioStore::askConcierge(const QString &prompt)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        return;
    const quint64 generation = ++m_conciergeGeneration;
    setConciergeSearching(true);
    setConciergeNotice(noNotice);
    finishConcierge(this, ConciergeService::search(trimmed, m_client), generation, trimmed);
}

QCoro::Task<> RadioStore::finishConcierge(
    QPointer<RadioStore> self, QCoro::Task<ConciergeService::Result> request, quint64 generation, QString prompt)
{
    auto outcome = co_await tasks::settle(std::move(request));
    if (!self || generation != self->m_conciergeGeneration)
        co_return;
    if (outcome.value) {
        const bool empty = outcome.value->stations.isEmpty();
        self->setConciergeIntent(std::move(outcome.value->intent));
        self->setConciergeResults(std::move(outcome.value->stations));
        if (empty)
            self->setConciergeNotice(conciergeEmptyText);
    } else {
        // The chips show what this prompt asked for, not what the one before it did.
        self->setConciergeIntent(ConciergeParser::parse(prompt));
        self->setConciergeResults({});
        self->setConciergeNotice(conciergeFailedText);
    }
    self->setConciergeSearching(false);
}

// Spins have no generation count. The scanning flag turns away a second spin instead, until
// finishRoulette clears it after either a reply or a failure.
void RadioStore::spinRadioRoulette()
{
    if (m_rouletteScanning)
        return;
    setRouletteScanning(true);
    setRouletteBanner(rouletteScanningText);
    const RouletteCountry country
        = rouletteCountries().at(std::size_t(randomIndex(qsizetype(rouletteCountries().size()))));
    finishRoulette(this, country, m_client.fetchLocal(QString::fromLatin1(country.code), rouletteListLimit));
}

QCoro::Task<> RadioStore::finishRoulette(
    QPointer<RadioStore> self, RouletteCountry country, QCoro::Task<QList<RadioStation>> request)
{
    const auto outcome = co_await tasks::settle(std::move(request));
    if (!self)
        co_return;
    if (outcome.value && !outcome.value->isEmpty()) {
        QList<RadioStation> candidates;
        for (const RadioStation &station : *outcome.value) {
            // A bitrate of 96 passes and 95 does not. A FLAC station passes whatever its bitrate,
            // even when that is listed as 0.
            if (station.bitrate > 95 || station.codec.toUpper().contains(QLatin1String("FLAC")))
                candidates.append(station);
        }
        // With no station above the bar the whole reply is used, so randomIndex still gets a list
        // that is not empty.
        if (candidates.isEmpty())
            candidates = *outcome.value;
        const RadioStation chosen = candidates.at(randomIndex(candidates.size()));
        self->playRouletteStation(chosen);
        self->setRouletteBanner(flag(QString::fromLatin1(country.code)) + QStringLiteral(" Du landet i ")
            + QString::fromUtf8(country.name) + QStringLiteral(" — ") + chosen.name + QLatin1Char('!'));
    } else if (!self->m_stations.isEmpty()) {
        // A failed request and an empty reply both end here, drawing from the store's own list.
        // The station is copied, so the banner can name it whatever playing it does to that list.
        const RadioStation chosen = self->m_stations.at(randomIndex(self->m_stations.size()));
        self->playRouletteStation(chosen);
        self->setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: ") + chosen.name);
    } else {
        self->setRouletteBanner(std::nullopt);
    }
    self->setRouletteScanning(false);
}

void RadioStore::playRouletteStation(const RadioStation &station)
{
    play(station);
}
