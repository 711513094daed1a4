#pragma once

#include <QByteArrayView>
#include <QString>

namespace text {

// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString &text);

// The key that says two stations are one: the stream address trimmed and lower-cased.
inline QString stationKey(const QString &streamURL)
{
    return streamURL.trimmed().toLower();
}

// Bytes of unknown encoding as text: UTF-8 when they are valid UTF-8, else Latin-1 (every byte a character).
QString decodeUtf8OrLatin1(QByteArrayView bytes);

} // namespace text
