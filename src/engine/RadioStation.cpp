/*
 * Turns a station's stored fields into what views and storage need: checked addresses, short
 * display texts, a made-up dial frequency, JSON and a hash. The texts are computed from the fields
 * on each call, so a changed field shows at once. toJson and fromJson must use the same keys, and
 * qHash must agree with the defaulted operator==. An address is tested when url() or logoURL()
 * asks for it, not when a station is loaded.
 */
#include "engine/RadioStation.h"

#include "base/JsonSupport.h"

#include <QHashFunctions>

// Whitespace around the text is dropped before parsing. A text without a scheme, such as
// "radio.mp3", gives nullopt, and so does an http address without a host.
std::optional<QUrl> validStreamURL(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> RadioStation::url() const
{
    return validStreamURL(streamURL);
}

std::optional<QUrl> RadioStation::logoURL() const
{
    return validStreamURL(faviconURL);
}

QString RadioStation::displaySubtitle() const
{
    QStringList parts;
    for (const QString &part : {country.trimmed(), tags.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? QStringLiteral("Nettradio") : parts.join(QStringLiteral(" \u00B7 "));
}

QString RadioStation::signalDescription() const
{
    QStringList parts{QStringLiteral("DIREKTE")};
    const QString c = codec.trimmed().toUpper();
    if (!c.isEmpty())
        parts.append(c);
    if (bitrate > 0)
        parts.append(QString::number(bitrate) + QStringLiteral(" kbps"));
    return parts.join(QStringLiteral("  /  "));
}

QString RadioStation::formatBadge() const
{
    // "aac" with 192 gives "AAC · 192k"; without a codec it is "192k", and with neither the badge
    // is empty.
    const QString c = codec.trimmed().toUpper();
    if (!c.isEmpty() && bitrate >= 1)
        return c + QStringLiteral(" \u00B7 ") + QString::number(bitrate) + QLatin1Char('k');
    if (!c.isEmpty())
        return c;
    if (bitrate >= 1)
        return QString::number(bitrate) + QLatin1Char('k');
    return {};
}

double RadioStation::dialFrequency() const
{
    quint32 h = 0;
    // For "FIP" h goes 70, 2243, then 69613, which the mask cuts to 4077; 4077 % 99 is 18, so the
    // result is 91.7. The cast gives bytes above 127 the same value whether plain char is signed
    // or not.
    for (const char byte : name.toUtf8())
        h = (h * 31 + quint32(static_cast<unsigned char>(byte))) & 0x7FFF;
    const quint32 k = h % 99;
    return double(k) * 0.2 + 88.1;
}

QString RadioStation::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject RadioStation::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("streamURL"), streamURL},
        {QStringLiteral("country"), country},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("codec"), codec},
        {QStringLiteral("bitrate"), bitrate},
        {QStringLiteral("isFavorite"), isFavorite},
        {QStringLiteral("faviconURL"), faviconURL},
        {QStringLiteral("fallbackURLs"), QJsonArray::fromStringList(fallbackURLs)},
    };
}

std::optional<RadioStation> RadioStation::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto name = json::toString(object.value(QLatin1String("name")));
    const auto streamURL = json::toString(object.value(QLatin1String("streamURL")));
    // Only these two are required. The address is not tested here, so a station with an unplayable
    // one still loads.
    if (!name || !streamURL)
        return std::nullopt;

    const auto text
        = [&](const char *key) { return json::toString(object.value(QLatin1String(key))).value_or(QString()); };
    // Designated, so that a stored id spares generating a fresh one.
    const auto id = json::toUuid(object.value(QLatin1String("id")));
    // Without a readable id each call makes a new one, so reading the same object twice gives
    // stations that compare unequal.
    return RadioStation {
        .id = id ? *id : QUuid::createUuid(),
        .name = *name,
        .streamURL = *streamURL,
        .country = text("country"),
        .tags = text("tags"),
        .codec = text("codec"),
        .bitrate = json::toInteger(object.value(QLatin1String("bitrate"))).value_or(0),
        .isFavorite = json::toBool(object.value(QLatin1String("isFavorite"))).value_or(false),
        .faviconURL = text("faviconURL"),
        .fallbackURLs = json::toStringList(object.value(QLatin1String("fallbackURLs"))).value_or(QStringList()),
    };
}

// Equal stations must hash alike, so only fields that operator== compares may be mixed in.
size_t qHash(const RadioStation &s, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, s.id);
    seed = combine(seed, s.name);
    seed = combine(seed, s.streamURL);
    seed = combine(seed, s.country);
    seed = combine(seed, s.tags);
    seed = combine(seed, s.codec);
    seed = combine(seed, s.bitrate);
    seed = combine(seed, s.isFavorite);
    seed = combine(seed, s.faviconURL);
    seed = combine(seed, s.fallbackURLs.size());
    for (const QString &url : s.fallbackURLs)
        seed = combine(seed, url);
    return seed;
}
