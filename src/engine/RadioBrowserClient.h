#pragma once

#include "base/PublicServices.h"
#include "base/QueryURL.h"
#include "engine/RadioStation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <utility>

// Why a directory query failed on every mirror: the failure of the last mirror that was asked.
class DirectoryError : public std::runtime_error
{
public:
    enum class Kind {
        cannotConnectToHost, // no request could be formed for any mirror
        transport, // no answer: refused, reset, timed out, aborted
        badServerResponse, // an answer outside 200 to 299
        decoding, // a 2xx body that is not a JSON array of objects
    };

    explicit DirectoryError(Kind kind, const QString &detail = {});

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Client of the public station directory. It asks its mirrors one after the other until one answers with a list,
// and turns the directory's records into playable, de-duplicated stations. A copy costs a list of addresses; every
// query works on its own copy of them, so a query may outlive the client it came from.
class RadioBrowserClient
{
public:
    // Base addresses (scheme, host, optionally a port or a path prefix), tried in this order.
    explicit RadioBrowserClient(QList<QUrl> mirrors = publicService::directoryMirrors);

    const QList<QUrl> &mirrors() const { return m_mirrors; }

    static constexpr int timeoutMs = 10'000;
    // Far above any list the app asks for; a mirror that sends more is treated as broken.
    static constexpr qint64 bodyLimit = 16 * 1024 * 1024;

    // Each throws DirectoryError once every mirror failed, and otherwise returns the stations in the directory's
    // order. An empty or absent country code or tag, and a blank query, are left out of the request.
    QCoro::Task<QList<RadioStation>> search(const QString &query, const std::optional<QString> &countryCode,
        const std::optional<QString> &tag, int limit) const;
    QCoro::Task<QList<RadioStation>> fetchPopular(int limit) const;
    QCoro::Task<QList<RadioStation>> fetchLocal(const QString &countryCode, int limit) const;
    QCoro::Task<QList<RadioStation>> fetchByCodec(const QString &codec, int limit) const;

    // The stations of one decoded response: records that do not decode (no name, a value of another type),
    // records without a stream address, unplayable ones and repeats of an earlier address are dropped; nothing
    // when the body is not a JSON array of objects.
    static std::optional<QList<RadioStation>> decodeStations(const QByteArray &body);

    // An M3U or PLS address becomes its first http(s) entry; any other address, and every failure, comes back as
    // given. The body is read under a size cap and an overall deadline, so an endless stream behind a playlist
    // address cannot hold playback up.
    static QCoro::Task<QUrl> resolvePlaylistURLIfNeeded(QUrl url);

    static constexpr qint64 playlistBodyLimit = 256 * 1024;
    static constexpr int playlistDeadlineMs = 8000;

    // Picks the first http(s) entry out of a playlist body; nothing when there is none.
    static std::optional<QUrl> firstStreamInPlaylist(const QByteArray &body, bool isPls);

private:
    static QCoro::Task<QList<RadioStation>> fetchEndpoint(QList<QUrl> mirrors, QString path, net::QueryItems items);

    QList<QUrl> m_mirrors;
};
