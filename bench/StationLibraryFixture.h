#pragma once

#include "engine/RadioStation.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QStringList>

// The benchmarks' 10,000-station library, shaped like a real one: mixed names (with Norwegian letters and numbers),
// tags, codecs, logos and a few fallbacks; a tenth are favourites. The same seed gives the same library.
namespace benchfixture {

inline QList<RadioStation> stationLibrary(int count = 10'000)
{
    const QStringList words {"Radio", "Jazz", "Rock", "Nyheter", "Øst", "Ålesund", "Classic", "FM", "Lounge", "Dub",
        "Punk", "Trøndelag", "Hits", "Kultur", "Ambient", "Bergen"};
    const QStringList codecs {"MP3", "AAC", "AAC+", "FLAC", "OGG", ""};
    QRandomGenerator random(2026);
    QList<RadioStation> stations;
    for (int i = 0; i < count; ++i) {
        RadioStation s;
        s.name = words.at(int(random.bounded(words.size()))) + QLatin1Char(' ')
            + words.at(int(random.bounded(words.size()))) + QLatin1Char(' ') + QString::number(random.bounded(200));
        s.streamURL = QStringLiteral("https://stream%1.example.net/live/%2.mp3").arg(i % 97).arg(i);
        s.country = QStringLiteral("Norway");
        s.tags = QStringLiteral("pop,rock,news,talk");
        s.codec = codecs.at(int(random.bounded(codecs.size())));
        s.bitrate = qint64(random.bounded(400));
        s.isFavorite = i % 10 == 0;
        s.faviconURL = QStringLiteral("https://img.example.net/logo/%1.png").arg(i);
        for (int f = int(random.bounded(3)); f > 0; --f)
            s.fallbackURLs.append(QStringLiteral("https://backup%1.example.net/live/%2.aac").arg(f).arg(i));
        stations.append(s);
    }
    return stations;
}

inline QJsonArray toJson(const QList<RadioStation> &stations)
{
    QJsonArray array;
    for (const RadioStation &s : stations)
        array.append(s.toJson());
    return array;
}

} // namespace benchfixture
