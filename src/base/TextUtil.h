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

// printf formatting in the C locale, whatever locale the process runs under: "%.1f" of 96.5 is "96.5" under
// nb_NO too, and exact halves round to even as the C library does ("%+.0f" of 4.5 is "+4"), which Qt's own
// formatting does not. The format and string arguments are UTF-8.
QString cFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A percentage as a whole number and "%": truncated in floating point, so that no value (an unclamped restored
// one, say) overflows an int as a whole-number conversion would; a value just below 0 reads "0%", not "-0%".
QString wholePercent(double percent);

} // namespace text
