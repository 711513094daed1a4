#pragma once

#include "engine/RadioStation.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// Codec families of the Hi-Fi filter and of the directory's codec lists, in picker order.
enum class AudioCodecFilter { all, flac, aac, mp3, ogg };

namespace audioCodecFilter {
QString rawValue(AudioCodecFilter codec); // "Alle", "FLAC", "AAC", "MP3", "Ogg"
std::optional<AudioCodecFilter> fromRawValue(const QString &raw); // exact, case-sensitive
const QList<AudioCodecFilter> &allCases();
} // namespace audioCodecFilter

// The listener's narrowing of station lists to high-fidelity streams. Not saved between runs.
struct HiFiFilter
{
    Q_GADGET
    Q_PROPERTY(qint64 minBitrate MEMBER minBitrate)
    Q_PROPERTY(QString codec READ codecRawValue WRITE setCodecRawValue)
    Q_PROPERTY(bool losslessOnly MEMBER losslessOnly)
    Q_PROPERTY(bool isDefault READ isDefault)
    Q_PROPERTY(bool isActive READ isActive)

public:
    qint64 minBitrate = 0;
    AudioCodecFilter codec = AudioCodecFilter::all;
    bool losslessOnly = false;

    bool operator==(const HiFiFilter &) const = default;
    bool isDefault() const { return *this == HiFiFilter{}; }
    // Narrows anything: a minimum above 0, a codec, or lossless only. A negative minimum is no minimum, so such a
    // filter is neither default nor active.
    bool isActive() const { return minBitrate > 0 || codec != AudioCodecFilter::all || losslessOnly; }

    bool matches(const RadioStation &station) const;

    QString codecRawValue() const { return audioCodecFilter::rawValue(codec); }
    void setCodecRawValue(const QString &raw) { codec = audioCodecFilter::fromRawValue(raw).value_or(codec); }
};

Q_DECLARE_METATYPE(HiFiFilter)
