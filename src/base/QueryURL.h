#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

// Addresses the clients build from texts the listener or a service supplied.
namespace net {

using QueryItems = QList<std::pair<QString, QString>>;

// Percent-encodes a text for a query value or a path segment. Only letters, digits and "-._~!$'()*,:@" stay as
// they are, so "&", "+", "=", ";", "#", "?" and "/" inside the text can neither split nor end the part it sits in.
QString encodeComponent(const QString &text);

// `path` below `base` (its scheme, host, port and any path of its own kept), with the items in order, every key
// and value encoded with encodeComponent.
QUrl endpoint(const QUrl &base, const QString &path, const QueryItems &items);

// An address made of already encoded text; nothing when it does not parse strictly.
std::optional<QUrl> encodedURL(const QString &text);

// An http or https address with a host, the only kind the app fetches or opens from a service's answer.
std::optional<QUrl> webURL(const QString &text);
bool isWebURL(const QUrl &url);

// The lower-cased extension of the address's file name ("pls" for ".../radio.PLS?x=1"), empty when it has none.
QString pathExtension(const QUrl &url);

} // namespace net
