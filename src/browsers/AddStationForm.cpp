/*
 * Turns four typed texts into a station or a message and hands a good station to the store. The
 * QML properties write straight to the members; save passes these to the static station, and the
 * variant it returns decides whether the store or m_error gets the result.
 */
#include "browsers/AddStationForm.h"

#include <QVariantMap>

AddStationForm::AddStationForm(QObject *parent)
    : QObject(parent)
{
}

std::variant<RadioStation, QString> AddStationForm::station(const Input &input)
{
    const QString name = input.name.trimmed();
    const QString streamURL = input.streamURL.trimmed();
    if (name.isEmpty())
        return missingNameText;
    const RadioStation station {
        .id = QUuid::createUuid(),
        .name = name,
        .streamURL = streamURL,
        .country = input.country.trimmed(),
        .tags = input.tags.trimmed(),
        .codec = QString(),
        .bitrate = 0,
        .isFavorite = true,
        .faviconURL = QString(),
        .fallbackURLs = {},
    };
    // The address is judged by the station's own url(), so the station is built before it can be
    // rejected.
    if (!station.url())
        return invalidAddressText;
    return station;
}

void AddStationForm::setStore(RadioStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

bool AddStationForm::save()
{
    const std::variant<RadioStation, QString> made = station({m_name, m_streamURL, m_country, m_tags});
    if (const QString *message = std::get_if<QString>(&made)) {
        m_error = *message;
        Q_EMIT errorChanged();
        return false;
    }
    // The QPointer reads null once the store is destroyed; the add is then skipped and the result
    // is still true.
    if (m_store)
        m_store->add(std::get<RadioStation>(made));
    return true;
}

QVariantList AddStationForm::inputs()
{
    const auto input = [](const char *label, const char *placeholder, const char *property) {
        return QVariantMap {
            {QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("placeholder"), QString::fromUtf8(placeholder)},
            {QStringLiteral("input"), QString::fromUtf8(property)},
        };
    };
    // The third text must match a Q_PROPERTY name exactly, as the sheet finds the property to edit
    // by it.
    return {
        input("Kanalnavn", "NRK Jazz", "name"),
        input("Strøm-URL", "https://...", "streamURL"),
        input("Land (valgfritt)", "Norway", "country"),
        input("Sjanger / stikkord (valgfritt)", "Jazz, Acoustic", "tags"),
    };
}
