/*
 * Runs at most one lookup per song id: `open` marks the song in `m_resolving`, signals, and starts
 * the coroutine `lookUp`, whose end leads through `finish` to remove the mark and signal again.
 * Lookups of different songs may overlap. Values from QML go through `serviceOf` first, so one
 * that names no service leaves no mark.
 */
#include "browsers/discovery/TrackLinkOpener.h"

#include "services/DirectTrackLinkResolver.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <cmath>

TrackLinkOpener::TrackLinkOpener(QObject *parent)
    : QObject(parent)
{
}

TrackLinkOpener &TrackLinkOpener::shared()
{
    // The application owns the opener as its child; the QPointer turns null when it is deleted, so
    // the static keeps no dangling address.
    static QPointer<TrackLinkOpener> instance;
    if (!instance)
        instance = new TrackLinkOpener(QCoreApplication::instance());
    return *instance;
}

TrackLinkOpener *TrackLinkOpener::create(QQmlEngine *, QJSEngine *)
{
    TrackLinkOpener *opener = &shared();
    // Without this the QML engine would own the object `create` returns and delete it at its own
    // end.
    QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
    return opener;
}

std::optional<StreamingService> TrackLinkOpener::serviceOf(const QVariant &service)
{
    const QList<StreamingService> &services = allCases<StreamingService>();
    switch (service.typeId()) {
    case QMetaType::QString:
        return fromRawValue<StreamingService>(service.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        // QML numbers may arrive as doubles; only a whole case index names a service.
        const double index = service.toDouble();
        // The range is checked before the cast: 2.0 gives the third service, while 1.5, -1 and NaN
        // give none.
        if (index >= 0 && index < double(services.size()) && index == std::floor(index))
            return services.at(qsizetype(index));
        return std::nullopt;
    }
    default:
        if (service.metaType() == QMetaType::fromType<StreamingService>())
            return service.value<StreamingService>();
        return std::nullopt;
    }
}

bool TrackLinkOpener::open(const DiscoveredTrack &track, const QVariant &service)
{
    const std::optional<StreamingService> named = serviceOf(service);
    return named && open(track, *named);
}

bool TrackLinkOpener::open(const DiscoveredTrack &track, StreamingService service)
{
    if (m_resolving.contains(track.id))
        return false;
    // Marked before the signal, whose listeners read the mark, and before the lookup: one that
    // ends without suspending must find the mark to remove it, or the song would stay busy.
    m_resolving.insert(track.id, service);
    Q_EMIT busyChanged(track.id);
    lookUp(this, track, service);
    return true;
}

std::optional<StreamingService> TrackLinkOpener::resolving(const QUuid &songId) const
{
    const auto found = m_resolving.constFind(songId);
    if (found == m_resolving.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<> TrackLinkOpener::lookUp(QPointer<TrackLinkOpener> self, DiscoveredTrack track, StreamingService service)
{
    // Taken before `track` is moved from.
    const QUuid song = track.id;
    // The resolver's one opening road: the desktop's answer without holding up the event loop, the link, then the
    // desktop opens it.
    QCoro::Task<bool> opening = DirectTrackLinkResolver::shared().open(std::move(track), service);
    co_await opening;
    if (self)
        self->finish(song);
}

void TrackLinkOpener::finish(const QUuid &songId)
{
    if (m_resolving.remove(songId))
        Q_EMIT busyChanged(songId);
}
