/*
 * Finds the stream address behind a link to an m3u or pls playlist by fetching the file within
 * time and size limits and taking its first http or https entry; a link that is no playlist, or
 * one that yields nothing, comes back unchanged.
 */
#include "base/HttpFetch.h"
#include "base/Network.h"
#include "base/QueryURL.h"
#include "engine/RadioBrowserClient.h"
#include "base/TextUtil.h"

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

std::optional<QUrl> RadioBrowserClient::firstStreamInPlaylist(const QByteArray &body, bool isPls)
{
    const QString content = text::decodeUtf8OrLatin1(body);
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a line break is read too; a CR LF
    // pair merely adds an empty line, which is skipped.
    for (qsizetype i = 0; i <= content.size(); ++i) {
        if (i < content.size() && !isLineBreak(content.at(i)))
            continue;
        const QString line = content.mid(start, i - start).trimmed();
        start = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString candidate = line;
        if (isPls && line.toLower().startsWith(QLatin1String("file"))) {
            // Cuts at the first "=" only, so "File1=X?id=5" gives "X?id=5" with its query whole.
            if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq >= 0)
                candidate = line.mid(eq + 1).trimmed();
        }
        // Lines such as "[playlist]" or "Title1=News" have no http or https scheme and drop out
        // here.
        const QUrl url(candidate);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return url;
    }
    return std::nullopt;
}

QCoro::Task<QUrl> RadioBrowserClient::resolvePlaylistURLIfNeeded(QUrl url)
{
    const QString extension = net::pathExtension(url);
    if (extension != QLatin1String("m3u") && extension != QLatin1String("pls"))
        co_return url;

    const net::Fetched answer = co_await net::fetch(
        net::request(url, net::userAgent::directory, playlistDeadlineMs), playlistBodyLimit, playlistDeadlineMs);
    if (answer.capped || answer.transportFailure)
        co_return url;
    co_return firstStreamInPlaylist(answer.body, extension == QLatin1String("pls")).value_or(url);
}
