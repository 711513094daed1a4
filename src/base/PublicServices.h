#pragma once

#include <QList>
#include <QUrl>

// Base addresses of the public services the clients use unless they are given others (tests, local development).
namespace publicService {

inline const QUrl catalogue {QStringLiteral("https://itunes.apple.com")}; // music catalogue search
inline const QUrl trackLinks {QStringLiteral("https://api.song.link")}; // one track's links on other services
// Station directory mirrors, in the order they are tried; all.api resolves to whichever servers are up, so it
// stands last, behind two named ones.
inline const QList<QUrl> directoryMirrors {
    QUrl(QStringLiteral("https://de2.api.radio-browser.info")),
    QUrl(QStringLiteral("https://fi1.api.radio-browser.info")),
    QUrl(QStringLiteral("https://all.api.radio-browser.info")),
};

// The given base, or the public one when it is empty.
inline QUrl orPublic(const QUrl &given, const QUrl &publicBase)
{
    return given.isEmpty() ? publicBase : given;
}

} // namespace publicService
