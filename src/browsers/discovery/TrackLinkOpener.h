#pragma once

#include "services/DiscoveredTrack.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

// Opens saved songs on the streaming services, as the QML singleton `TrackLinkOpener`: a click asks the desktop
// whether it has the service's application, looks the song up and opens what the resolver answers. A song is busy
// from the click until its lookup ends; list rows come and go meanwhile, so the busy mark is kept here, per song.
//
// A lookup holds its song by value and the opener weakly: it ends, and opens its link, after the row, the tab or
// the saved song itself is gone.
class TrackLinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default: QML 6.4 would make a fresh instance of a default-constructible singleton instead of asking
    // `create`.
    explicit TrackLinkOpener(QObject *parent);

    // The one the app's views use, created on first use and kept for the run.
    static TrackLinkOpener &shared();
    static TrackLinkOpener *create(QQmlEngine *, QJSEngine *);

    // Starts the lookup of the song on the service, given as its case index (0 to 3) or its raw value ("Apple
    // Music"). False, and nothing starts, for any other service or while the song is busy: a row offers one lookup
    // at a time.
    Q_INVOKABLE bool open(const DiscoveredTrack &track, const QVariant &service);
    bool open(const DiscoveredTrack &track, StreamingService service);

    // The service whose link is being looked up for the song, or nothing.
    std::optional<StreamingService> resolving(const QUuid &songId) const;
    bool isBusy(const QUuid &songId) const { return m_resolving.contains(songId); }

    // The service a QML value names: a case index or a raw value.
    static std::optional<StreamingService> serviceOf(const QVariant &service);

Q_SIGNALS:
    // The song became busy or its lookup ended.
    void busyChanged(const QUuid &songId);

private:
    static QCoro::Task<> lookUp(QPointer<TrackLinkOpener> self, DiscoveredTrack track, StreamingService service);
    void finish(const QUuid &songId);

    QHash<QUuid, StreamingService> m_resolving;
};
