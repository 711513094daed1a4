#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

// The JSON conventions every stored record follows: dates as seconds since 1 January 2001 (UTC), identifiers as
// upper-case UUID text, no non-finite numbers, and strict types when reading.
namespace json {

inline constexpr qint64 referenceDateUnixSeconds = 978307200; // 2001-01-01T00:00:00Z

inline QJsonValue fromDate(const QDateTime &date)
{
    const double seconds = double(date.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
    return QJsonValue(std::isfinite(seconds) ? seconds : 0.0);
}

// A double holds every millisecond only up to 2^42 seconds (about 139,000 years) either side of the reference date;
// a date beyond could not be written back as it was read, so it fails like any other bad value.
inline constexpr double exactDateSeconds = 4398046511104.0; // 2^42

inline std::optional<QDateTime> toDate(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > exactDateSeconds)
        return std::nullopt;
    const double ms = value.toDouble() * 1000.0 + double(referenceDateUnixSeconds) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

inline QJsonValue fromUuid(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the 36-character hyphenated form counts as UUID text.
inline std::optional<QUuid> toUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

inline std::optional<QString> toString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

inline std::optional<bool> toBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A whole number that fits in 64 bits; fractions, texts and anything else give nothing.
inline std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    return exact != std::numeric_limits<qint64>::min() ? exact : qint64(d);
}

inline std::optional<double> toDouble(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

inline QJsonValue fromDouble(double value)
{
    return QJsonValue(std::isfinite(value) ? value : 0.0);
}

// A 32-bit float written as its shortest decimal form, so 0.1f reads "0.1" and comes back as the same float.
inline QJsonValue fromFloat(float value)
{
    if (!std::isfinite(value))
        return QJsonValue(0.0);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QJsonValue(QByteArray(buffer, int(end - buffer)).toDouble());
}

// A number that a 32-bit float holds; larger magnitudes fail instead of becoming infinite.
inline std::optional<float> toFloat(const QJsonValue &value)
{
    const auto number = toDouble(value);
    if (!number || std::fabs(*number) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*number);
}

// An array of strings; any element of another type fails the whole list.
inline std::optional<QStringList> toStringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

namespace detail {

template<typename Decode> using Decoded = typename std::invoke_result_t<Decode, QJsonValue>::value_type;

template<typename Decode>
std::optional<QList<Decoded<Decode>>> decodeArray(const QJsonValue &value, Decode decode, bool skipBadObjects)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Decoded<Decode>> list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (skipBadObjects && !element.isObject())
            return std::nullopt;
        auto decoded = decode(element);
        if (decoded)
            list.append(std::move(*decoded));
        else if (!skipBadObjects)
            return std::nullopt;
    }
    return list;
}

} // namespace detail

// Decodes a JSON array whose every element must decode; one failure fails the document.
template<typename Decode> auto toList(const QJsonValue &value, Decode decode)
{
    return detail::decodeArray(value, decode, false);
}

// Decodes a JSON array of objects, leaving out each object that does not decode, so one odd record from a service
// costs only itself; anything but an array of objects fails the document.
template<typename Decode> auto toListOfDecodable(const QJsonValue &value, Decode decode)
{
    return detail::decodeArray(value, decode, true);
}

// Decodes a JSON object whose every value must decode; one failure fails the document.
template<typename Decode>
auto toMap(const QJsonValue &value, Decode decode)
    -> std::optional<QHash<QString, typename std::invoke_result_t<Decode, QJsonValue>::value_type>>
{
    using Element = typename std::invoke_result_t<Decode, QJsonValue>::value_type;
    if (!value.isObject())
        return std::nullopt;
    QHash<QString, Element> map;
    const QJsonObject object = value.toObject();
    map.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto decoded = decode(it.value());
        if (!decoded)
            return std::nullopt;
        map.insert(it.key(), std::move(*decoded));
    }
    return map;
}

template<typename T, typename Encode> QJsonArray fromList(const QList<T> &list, Encode encode)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(std::invoke(encode, element));
    return array;
}

template<typename T, typename Encode> QJsonObject fromMap(const QHash<QString, T> &map, Encode encode)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), std::invoke(encode, it.value()));
    return object;
}

// An optional key: missing or null leaves `out` absent; a present value that does not decode fails the record.
template<typename T, typename Decode>
bool readOptional(const QJsonObject &object, QLatin1String key, Decode decode, std::optional<T> &out)
{
    const QJsonValue value = object.value(key);
    out.reset();
    if (value.isUndefined() || value.isNull())
        return true;
    out = decode(value);
    return out.has_value();
}

} // namespace json
