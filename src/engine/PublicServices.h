#pragma once

#include <QUrl>

// Base addresses of the public services the clients use unless they are given others (tests, local development).
namespace publicService {

inline const QUrl catalogue {QStringLiteral("https://itunes.apple.com")}; // music catalogue search
inline const QUrl trackLinks {QStringLiteral("https://api.song.link")}; // one track's links on other services

// The given base, or the public one when it is empty.
inline QUrl orPublic(const QUrl &given, const QUrl &publicBase)
{
    return given.isEmpty() ? publicBase : given;
}

} // namespace publicService
