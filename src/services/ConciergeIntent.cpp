/*
 * Builds the ordered chips for a parsed request, reading its fields without changing them and
 * title-casing only the genres.
 */
#include "services/ConciergeIntent.h"

namespace {

// Every whitespace-separated word starts upper-case, the rest of it lower-case ("hip hop" gives "Hip Hop").
QString titleCase(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

QStringList ConciergeIntent::summaryPills() const
{
    QStringList pills;
    if (countryLabel)
        pills.append(*countryLabel);
    for (const QString &genre : genres)
        pills.append(titleCase(genre));
    if (decade)
        pills.append(*decade);
    if (avoidTalk)
        pills.append(QStringLiteral("Lite prat"));
    if (preferHiFi)
        pills.append(QStringLiteral("Hi-Fi"));
    // Mood tags do not count here, so a prompt that only set a mood, such as "rolig", shows its
    // own text.
    if (pills.isEmpty() && !freeQuery.isEmpty())
        pills.append(freeQuery);
    return pills;
}
