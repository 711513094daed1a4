/*
 * Builds addresses from plain text and vets addresses that arrive as text. endpoint passes keys
 * and values through encodeComponent, so callers hand them over unencoded. encodedURL parses
 * strictly, while webURL parses tolerantly and then leaves the decision to isWebURL.
 */
#include "base/QueryURL.h"

namespace net {

QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,:@")));
}

QUrl endpoint(const QUrl &base, const QString &path, const QueryItems &items)
{
    QUrl url = base;
    QString basePath = base.path();
    // A base path "/api/" with the path "/search" gives "/api/search"; no slash is added, so
    // `path` brings its own.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    QString query;
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // The key "q" with the value "a&b c" becomes "q=a%26b%20c", leaving the bare "&" and "="
        // as separators.
        query += encodeComponent(key) + QLatin1Char('=') + encodeComponent(value);
    }
    // Strict mode keeps every escape as written; the tolerant default would decode some of them again.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

std::optional<QUrl> encodedURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

bool isWebURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QString pathExtension(const QUrl &url)
{
    const QString fileName = url.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.GZ" gives "gz".
    return dot >= 0 ? fileName.mid(dot + 1).toLower() : QString();
}

std::optional<QUrl> webURL(const QString &text)
{
    const QUrl url(text);
    if (!isWebURL(url))
        return std::nullopt;
    return url;
}

} // namespace net
