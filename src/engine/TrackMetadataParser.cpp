#include "engine/TrackMetadataParser.h"

#include "base/TextUtil.h"

TrackMetadataParser::Result TrackMetadataParser::parse(const QString &raw)
{
    QString t = raw.trimmed();

    // A short station prefix ("Radio X: ...") is dropped once.
    if (const qsizetype colon = t.indexOf(QStringLiteral(": ")); colon >= 0) {
        const QString prefix = t.left(colon);
        const QString rest = t.mid(colon + 2).trimmed();
        if (!rest.isEmpty() && text::graphemeCount(prefix) <= 32)
            t = rest;
    }

    // The separators are tried in this order, whatever their position in the text.
    static const QString separators[] = {
        QStringLiteral(" - "), QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 "), QStringLiteral(" | ")};
    for (const QString &separator : separators) {
        const qsizetype at = t.indexOf(separator);
        if (at < 0)
            continue;
        const QString left = t.left(at).trimmed();
        const QString right = t.mid(at + separator.size()).trimmed();
        if (!left.isEmpty() && !right.isEmpty())
            return {left, right};
    }

    // "Title, Artist" with a short artist after the last comma.
    if (const qsizetype comma = t.lastIndexOf(QStringLiteral(", ")); comma >= 0) {
        const QString left = t.left(comma).trimmed();
        const QString right = t.mid(comma + 2).trimmed();
        if (!left.isEmpty() && !right.isEmpty() && text::graphemeCount(right) <= 45)
            return {right, left};
    }

    return {std::nullopt, t};
}
