/*
 * Decides whether a station passes the listener's codec, bitrate and lossless limits, and converts
 * codec choices to and from their texts.
 */
#include "services/HiFiFilter.h"

namespace audioCodecFilter {

QString rawValue(AudioCodecFilter codec)
{
    switch (codec) {
    case AudioCodecFilter::all:
        return QStringLiteral("Alle");
    case AudioCodecFilter::flac:
        return QStringLiteral("FLAC");
    case AudioCodecFilter::aac:
        return QStringLiteral("AAC");
    case AudioCodecFilter::mp3:
        return QStringLiteral("MP3");
    case AudioCodecFilter::ogg:
        return QStringLiteral("Ogg");
    }
    return {};
}

std::optional<AudioCodecFilter> fromRawValue(const QString &raw)
{
    // Searches through rawValue, so each text is spelled once; a codec missing from allCases could
    // not be read back.
    for (AudioCodecFilter codec : allCases()) {
        if (rawValue(codec) == raw)
            return codec;
    }
    return std::nullopt;
}

const QList<AudioCodecFilter> &allCases()
{
    static const QList<AudioCodecFilter> cases{AudioCodecFilter::all, AudioCodecFilter::flac, AudioCodecFilter::aac,
                                               AudioCodecFilter::mp3, AudioCodecFilter::ogg};
    return cases;
}

} // namespace audioCodecFilter

bool HiFiFilter::matches(const RadioStation &station) const
{
    const QString c = station.codec.toUpper();
    // Finds a part of the upper-cased codec text, so "aac+" counts as AAC.
    const auto has = [&c](const char *needle) { return c.contains(QLatin1String(needle)); };
    // WAV and PCM count as lossless but are not excused from the bitrate test: with a minimum of
    // 320, a WAV station reporting 0 is turned down.
    const bool lossless = has("FLAC") || has("ALAC") || has("WAV") || has("PCM");
    if (losslessOnly && !lossless)
        return false;
    // FLAC and ALAC streams pass the bitrate test whatever they report.
    if (minBitrate > 0 && !has("FLAC") && !has("ALAC") && station.bitrate < minBitrate)
        return false;
    // The limits add up: a station that reaches this point must still belong to the chosen codec
    // family.
    switch (codec) {
    case AudioCodecFilter::all:
        return true;
    case AudioCodecFilter::flac:
        return has("FLAC");
    case AudioCodecFilter::aac:
        return has("AAC");
    case AudioCodecFilter::mp3:
        return has("MP3") || has("MPEG");
    case AudioCodecFilter::ogg:
        return has("OGG") || has("OPUS") || has("VORBIS");
    }
    return true;
}
