/*
 * Holds three built-in station tables as string literals and turns each into a list of
 * RadioStation on first use. Each public function keeps its list in a function-local static, so
 * build() runs once per table and later calls return a reference to the same list; C++ makes that
 * first initialisation thread-safe. Callers share the const list and must copy a station to change
 * it, for example its favourite mark.
 */
#include "engine/RadioStation.h"

namespace {

// One table line, filled by position: the members stand in the same order as the values in the
// rows below. Swapping two text members would still compile and put, say, the country in the tags.
struct Row {
    const char *name;
    const char *streamURL;
    const char *country;
    // One comma-separated string that displaySubtitle shows as it stands: "Norway · Jazz" for "NRK
    // Jazz".
    const char *tags;
    const char *codec;
    // In kbps, for the stream in streamURL. Fallbacks carry no codec or bitrate of their own: the
    // "Radio Paradise (FLAC Hi-Fi)" row says FLAC and 1411 although its first fallback ends in
    // aac-320.
    qint64 bitrate;
    bool favorite;
    const char *logo;
    // Refers to an array it does not own and that need not outlast the build() call, so a Row must
    // not be kept after it.
    std::initializer_list<const char *> fallbacks;
};

QList<RadioStation> build(std::initializer_list<Row> rows)
{
    QList<RadioStation> stations;
    for (const Row &row : rows) {
        // Default construction gives the station a fresh random id, so a preset's id differs from
        // run to run and cannot identify it in saved data.
        RadioStation station;
        // The literals are read as UTF-8: taken as Latin-1, the dash in "Rock Antenne — Punk Rock"
        // would become three characters. The name also feeds dialFrequency, so renaming a preset
        // can move it on the dial.
        station.name = QString::fromUtf8(row.name);
        // stationKey is made from this address, so after an edit here the preset no longer matches
        // copies saved with the old one.
        station.streamURL = QString::fromUtf8(row.streamURL);
        station.country = QString::fromUtf8(row.country);
        station.tags = QString::fromUtf8(row.tags);
        station.codec = QString::fromUtf8(row.codec);
        station.bitrate = row.bitrate;
        station.isFavorite = row.favorite;
        station.faviconURL = QString::fromUtf8(row.logo);
        // The order of the row is kept in fallbackURLs, and an empty list leaves the station with
        // streamURL alone.
        for (const char *fallback : row.fallbacks)
            station.fallbackURLs.append(QString::fromUtf8(fallback));
        stations.append(station);
    }
    return stations;
}

// The eight NRK rows share this logo, so a change here reaches them all.
constexpr const char *nrkLogo = "https://static.nrk.no/nrk-radio/apple-touch-icon.png";

} // namespace

// Eight rows start as favourites: six from NRK and both Radio Paradise ones. The plain "Radio
// Paradise" row has as its streamURL the first fallback of the FLAC row; the two still count as
// different stations, because stationKey looks at streamURL and not at the fallbacks.
const QList<RadioStation> &RadioStation::presets()
{
    static const QList<RadioStation> table = build({
        {"NRK P1", "https://lyd.nrk.no/nrk_radio_p1_ostlandssendingen_aac_h", "Norway", "Nyheter, Musikk", "AAC", 192,
         true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_p1_ostlandssendingen_aac_m",
          "https://lyd.nrk.no/nrk_radio_p1_ostlandssendingen_mp3_h"}},
        {"NRK P2", "https://lyd.nrk.no/nrk_radio_p2_aac_h", "Norway", "Kultur, Samfunn", "AAC", 192, true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_p2_aac_m", "https://lyd.nrk.no/nrk_radio_p2_mp3_h"}},
        {"NRK P3", "https://lyd.nrk.no/nrk_radio_p3_aac_h", "Norway", "Pop, Indie, Ny musikk", "AAC", 192, true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_p3_aac_m", "https://lyd.nrk.no/nrk_radio_p3_mp3_h"}},
        {"NRK P13", "https://lyd.nrk.no/nrk_radio_p13_aac_h", "Norway", "Rock, Alternativ", "AAC", 192, true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_p13_aac_m", "https://lyd.nrk.no/nrk_radio_p13_mp3_h"}},
        {"NRK Klassisk", "https://lyd.nrk.no/nrk_radio_klassisk_aac_h", "Norway", "Klassisk", "AAC", 192, true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_klassisk_aac_m"}},
        {"NRK Jazz", "https://lyd.nrk.no/nrk_radio_jazz_aac_h", "Norway", "Jazz", "AAC", 192, true, nrkLogo,
         {"https://lyd.nrk.no/nrk_radio_jazz_aac_m"}},
        {"NRK Folkemusikk", "https://lyd.nrk.no/nrk_radio_folkemusikk_aac_h", "Norway", "Folkemusikk, Tradisjon", "AAC",
         192, false, nrkLogo, {"https://lyd.nrk.no/nrk_radio_folkemusikk_aac_m"}},
        {"NRK Alltid Nyheter", "https://lyd.nrk.no/nrk_radio_alltid_nyheter_aac_h", "Norway", "Nyheter", "AAC", 192,
         false, nrkLogo, {"https://lyd.nrk.no/nrk_radio_alltid_nyheter_aac_m"}},
        {"Radio Paradise (FLAC Hi-Fi)", "https://stream.radioparadise.com/flac", "USA", "Eclectic, Hi-Fi, Lossless, Rock",
         "FLAC", 1411, true, "https://www.radioparadise.com/graphics/rp_logo_200.png",
         {"https://stream.radioparadise.com/aac-320", "https://stream.radioparadise.com/mp3-192"}},
        {"Radio Paradise", "https://stream.radioparadise.com/aac-320", "USA", "Eclectic, Hi-Fi, Rock", "AAC", 320, true,
         "https://www.radioparadise.com/graphics/rp_logo_200.png", {"https://stream.radioparadise.com/mp3-192"}},
        {"SomaFM Groove Salad", "https://ice1.somafm.com/groovesalad-256-mp3", "USA", "Ambient, Downtempo, Lo-Fi", "MP3",
         256, false, "https://somafm.com/img3/groovesalad-400.jpg",
         {"https://ice2.somafm.com/groovesalad-256-mp3", "https://ice1.somafm.com/groovesalad-128-aac"}},
        {"FIP", "https://icecast.radiofrance.fr/fip-hifi.aac", "France", "Eclectic, Jazz, World", "AAC", 192, false,
         "https://www.radiofrance.fr/s3/cruiser-production/2022/05/fip-logo.png",
         {"https://icecast.radiofrance.fr/fip-midfi.mp3"}},
        {"Jazz24", "https://live.wostreaming.net/direct/ppm-jazz24aac-ibc1", "USA", "Jazz", "AAC", 128, false,
         "https://www.jazz24.org/wp-content/uploads/2019/10/jazz24-logo.png", {}},
    });
    return table;
}

// No row here starts as a favourite, and only "Punkrockers Radio" has a fallback. A codec is shown
// as written apart from upper-casing: the Two-Tone row gets the badge "AAC+ · 320k".
const QList<RadioStation> &RadioStation::punkPresets()
{
    static const QList<RadioStation> table = build({
        {"Punk FM (London '77)", "https://stream.punkfm.co.uk/punkfm-128.mp3", "United Kingdom", "UK Punk, '77 Punk, Oi!",
         "MP3", 128, false, "", {}},
        {"RADIO BOB! Punk", "https://streams.radiobob.de/bob-punk/mp3-192/streams.radiobob.de/", "Germany",
         "Punk, Punk Rock, Classic Punk", "MP3", 192, false, "", {}},
        {"Rock Antenne — Punk Rock", "https://stream.rockantenne.de/punkrock/stream/aac", "Germany",
         "Punk Rock, Skatepunk", "AAC", 128, false, "", {}},
        {"PunkRadio.ca", "https://stream.punkradio.ca/live.aac", "Canada", "Punk, Post-Punk, Indie Punk", "AAC", 192,
         false, "", {}},
        {"Punkrockers Radio", "http://stream.punkrockers-radio.de:8000/prr.mp3", "Germany", "Punk, Ska, Post-Hardcore",
         "MP3", 192, false, "", {"https://stream.punkrockers-radio.de/prr.ogg"}},
        {"Big R Radio — 80s Punk Rock", "https://bigrradio.cdnstream1.com/5188_128", "USA", "80s Punk, Classic Punk",
         "MP3", 128, false, "", {}},
        {"Rock The World — Punk Rock", "https://stream.rocktheworld.co.uk/punkrock.mp3", "United Kingdom",
         "Punk Rock, '77 Punk", "MP3", 128, false, "", {}},
        {"PUNK FM Hardcore", "https://stream.punkfm.ee/hardcore.mp3", "Estonia", "Hardcore, Punk, Ska", "MP3", 128, false,
         "", {}},
        {"Punk Irratia", "https://stream.punkirratia.net/live.mp3", "Spain", "Street Punk, Hardcore, Oi!", "MP3", 192,
         false, "", {}},
        {"Ska Punk / Two-Tone", "https://stream.skapunk.net/twotone.aac", "International", "Ska Punk, Two-Tone, Oi!",
         "AAC+", 320, false, "", {}},
        {"Post-Punk FM", "https://stream.postpunk.fm/live.mp3", "Germany", "Post-Punk, New Wave", "MP3", 128, false, "",
         {}},
    });
    return table;
}

// No row here starts as a favourite or has a fallback. "FIP Reggae" gets the subtitle "France ·
// Reggae, Dub, Roots" and the badge "AAC · 192k".
const QList<RadioStation> &RadioStation::reggaePresets()
{
    static const QList<RadioStation> table = build({
        {"SomaFM Heavyweight Reggae", "https://ice1.somafm.com/reggae-256-mp3", "USA",
         "Roots Reggae, Rocksteady, Dub, Ska", "MP3", 256, false, "", {}},
        {"FIP Reggae", "https://icecast.radiofrance.fr/fipreggae-hifi.aac", "France", "Reggae, Dub, Roots", "AAC", 192,
         false, "", {}},
        {"La Grosse Radio Reggae", "https://hls.lagrosseradio.info/lagrosseradio-reggae-192.mp3", "France",
         "Reggae, Roots, Dub", "MP3", 192, false, "", {}},
        {"Reggae Radio Rastamusic", "https://stream.rastamusic.com/rastamusic.mp3", "Germany", "Roots Reggae, Kingston",
         "MP3", 192, false, "", {}},
        {"24-7 Reggae UK", "https://stream.24-7reggae.co.uk/live.mp3", "United Kingdom", "Reggae, Lovers Rock, Dub",
         "MP3", 128, false, "", {}},
        {"RadioReggae.fr", "https://stream.radioreggae.fr/live.mp3", "France", "Dub, Reggae, Roots", "MP3", 128, false,
         "", {}},
        {"Reggae Chill Cafe", "https://stream.reggaechillcafe.ca/live.mp3", "Canada", "Chill Reggae, Dub", "MP3", 128,
         false, "", {}},
        {"Planeta Reggae", "https://stream.planetareggae.com.br/live.aac", "Brazil", "Reggae, Roots", "AAC+", 320, false,
         "", {}},
        {"OUI FM Reggae", "https://ouifmreggae.ice.infomaniak.ch/ouifmreggae-128.mp3", "France", "Reggae, Classic Roots",
         "MP3", 128, false, "", {}},
        {"Roots Reggae — RadioTunes.com", "https://pub1.radiotunes.com/radiotunes_rootsreggae", "International",
         "Roots Reggae, Classic", "MP3", 128, false, "", {}},
    });
    return table;
}
