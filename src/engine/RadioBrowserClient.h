#pragma once

#include <QUrl>
#include <QCoroTask>

// Client of the public station directory.
class RadioBrowserClient
{
public:
    // An M3U or PLS address becomes its first http(s) entry; any other address, and every failure, comes back as
    // given. The body is read under a size cap and an overall deadline, so an endless stream behind a playlist
    // address cannot hold playback up.
    static QCoro::Task<QUrl> resolvePlaylistURLIfNeeded(QUrl url);

    static constexpr qint64 playlistBodyLimit = 256 * 1024;
    static constexpr int playlistDeadlineMs = 8000;

    // Picks the first http(s) entry out of a playlist body; nothing when there is none.
    static std::optional<QUrl> firstStreamInPlaylist(const QByteArray &body, bool isPls);
};
