#pragma once

#include <QString>

namespace text {

// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString &text);

// The key that says two stations are one: the stream address trimmed and lower-cased.
inline QString stationKey(const QString &streamURL)
{
    return streamURL.trimmed().toLower();
}

} // namespace text
