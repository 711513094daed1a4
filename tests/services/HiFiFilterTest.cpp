/*
 * Checks which stations a HiFiFilter lets through, how its codec choices are spelt as text, and
 * when a filter counts as active or as the default. The tests are tables of filters written in the
 * order minimum bitrate, codec, lossless only, and they need no server or files.
 */
#include "services/HiFiFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(HiFiFilter, MatchesByCodecTextAndBitrate)
{
    // A lossless codec passes a minimum bitrate even when the station reports 0: FLAC passes 320
    // and ALAC passes 192, while an empty codec at 0 fails. The minimum itself is included, so 192
    // passes and 191 does not. Codec names match by family and in any letter case, so Opus passes
    // for Ogg and HE-AAC for AAC, but ALAC does not pass for FLAC.
    const struct {
        HiFiFilter filter;
        const char *codec;
        qint64 bitrate;
        bool passes;
    } cases[] = {
        {{}, "", 0, true},
        {{}, "WAV", -3, true},
        {{0, AudioCodecFilter::all, true}, "flac", 0, true},
        {{0, AudioCodecFilter::all, true}, "MP3", 320, false},
        {{0, AudioCodecFilter::all, true}, "", 0, false},
        {{320, AudioCodecFilter::all, true}, "WAV", 0, false},
        {{320, AudioCodecFilter::all, true}, "FLAC", 0, true},
        {{192, AudioCodecFilter::all, false}, "MP3", 192, true},
        {{192, AudioCodecFilter::all, false}, "MP3", 191, false},
        {{192, AudioCodecFilter::all, false}, "ALAC", 0, true},
        {{192, AudioCodecFilter::all, false}, "", 0, false},
        {{0, AudioCodecFilter::ogg, false}, "OGG", 0, true},
        {{0, AudioCodecFilter::ogg, false}, "Opus", 0, true},
        {{0, AudioCodecFilter::ogg, false}, "Ogg Vorbis", 0, true},
        {{0, AudioCodecFilter::ogg, false}, "FLAC", 0, false},
        {{0, AudioCodecFilter::mp3, false}, "MPEG", 0, true},
        {{0, AudioCodecFilter::mp3, false}, "mp3", 0, true},
        {{0, AudioCodecFilter::mp3, false}, "AAC", 0, false},
        {{0, AudioCodecFilter::aac, false}, "HE-AAC", 0, true},
        {{0, AudioCodecFilter::aac, false}, "aac+", 0, true},
        {{0, AudioCodecFilter::flac, false}, "ALAC", 0, false},
        {{0, AudioCodecFilter::flac, false}, "flac", 0, true},
    };
    for (const auto &c : cases) {
        RadioStation station;
        station.codec = QString::fromUtf8(c.codec);
        station.bitrate = c.bitrate;
        EXPECT_EQ(c.filter.matches(station), c.passes)
            << c.codec << " " << c.bitrate << " filter " << c.filter.minBitrate << "/"
            << c.filter.codecRawValue().toStdString() << "/" << c.filter.losslessOnly;
    }
}

TEST(HiFiFilter, CodecRawValuesAreExact)
{
    QStringList raw;
    for (AudioCodecFilter codec : audioCodecFilter::allCases())
        raw.append(audioCodecFilter::rawValue(codec));
    // Compares the order of the choices as well as their spelling.
    EXPECT_EQ(raw, (QStringList{"Alle", "FLAC", "AAC", "MP3", "Ogg"}));
    EXPECT_EQ(audioCodecFilter::fromRawValue(QStringLiteral("Ogg")), AudioCodecFilter::ogg);
    // Reading a raw value back is case-sensitive, unlike the matching of a station's codec, and an
    // unknown text gives no value.
    EXPECT_FALSE(audioCodecFilter::fromRawValue(QStringLiteral("ogg")));
    EXPECT_TRUE(HiFiFilter{}.isDefault());
    EXPECT_FALSE((HiFiFilter{1, AudioCodecFilter::all, false}).isDefault());
}

TEST(HiFiFilter, IsActiveOnlyWhenSomethingNarrows)
{
    struct Case
    {
        HiFiFilter filter;
        bool active;
        bool isDefault;
    };
    // The two answers are not opposites. A minimum of -5 differs from the default but shuts
    // nothing out, so that filter is neither active nor default. With a codec chosen as well, it
    // is active.
    const QList<Case> cases = {
        {{0, AudioCodecFilter::all, false}, false, true},
        {{128, AudioCodecFilter::all, false}, true, false},
        {{1, AudioCodecFilter::all, false}, true, false},
        {{-5, AudioCodecFilter::all, false}, false, false},
        {{0, AudioCodecFilter::flac, false}, true, false},
        {{0, AudioCodecFilter::all, true}, true, false},
        {{-5, AudioCodecFilter::ogg, false}, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter.isActive(), c.active) << c.filter.minBitrate << " " << c.filter.codecRawValue().toStdString();
        EXPECT_EQ(c.filter.isDefault(), c.isDefault) << c.filter.minBitrate;
    }
}

} // namespace
