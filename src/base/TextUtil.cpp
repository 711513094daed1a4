/*
 * Turns raw bytes and numbers into text and counts characters as a reader sees them. The helpers
 * stand alone, except that wholePercent formats through cFormat, which swaps the calling thread's
 * locale for the length of one call.
 */
#include "base/TextUtil.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace text {

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString decodeUtf8OrLatin1(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QString cFormat(const char *format, ...)
{
    // Made once and never freed; uselocale changes only the calling thread, so threads may format at once.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);

    char small[128];
    va_list args;
    va_start(args, format);
    // The result is the full length without the terminator, so 127 fits in `small` and 128 or more
    // means the text was cut.
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    QByteArray bytes;
    if (length >= int(sizeof small)) {
        bytes.resize(length);
        // The first vsnprintf used up `args`, so the list must be started again.
        va_start(args, format);
        std::vsnprintf(bytes.data(), std::size_t(length) + 1, format, args);
        va_end(args);
    } else if (length > 0) {
        bytes = QByteArray(small, length);
    }

    uselocale(previous);
    return QString::fromUtf8(bytes);
}

QString wholePercent(double percent)
{
    // Adding +0 turns a truncated -0 into +0.
    return cFormat("%.0f%%", std::trunc(percent) + 0.0);
}

} // namespace text
