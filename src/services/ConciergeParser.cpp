/*
 * Finds a request's country, genres, decade, wishes and moods by testing one lower-cased copy of
 * the prompt against keyword tables. Country and decade stop at the first row that matches, while
 * genres and moods collect from every matching row. Genre rows must keep their narrow tags ahead
 * of the plain ones, because a new tag is checked only against those already collected. The
 * original text becomes the free query only when no genre, country or decade was found.
 */
#include "services/ConciergeParser.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

struct CountryRow
{
    // Must be lower case: the prompt is lowered first and the comparison is case-sensitive, so a
    // capital would never match.
    QStringList keywords;
    QString code;
    QString label;
};

struct TagRow
{
    QStringList keywords;
    QString tag;
};

// Function-local statics: built once, safely against concurrent first use.
const std::vector<CountryRow> &countries()
{
    static const std::vector<CountryRow> rows {
        {{"japansk", "japan", "tokyo", "osaka"}, "JP", "Japan"},
        {{"norsk", "norge", "norway", "oslo", "bergen"}, "NO", "Norge"},
        {{"fransk", "frankrike", "france", "paris"}, "FR", "Frankrike"},
        {{"britisk", "england", "storbritannia", "london", "british", "uk"}, "GB", "Storbritannia"},
        {{"tysk", "tyskland", "germany", "berlin"}, "DE", "Tyskland"},
        {{"svensk", "sverige", "sweden", "stockholm"}, "SE", "Sverige"},
        {{"dansk", "danmark", "denmark", QString::fromUtf8("københavn")}, "DK", "Danmark"},
        {{"amerikansk", "usa", "american", "new york", "california"}, "US", "USA"},
        {{"italiensk", "italia", "italy", "roma"}, "IT", "Italia"},
        {{"spansk", "spania", "spain", "madrid"}, "ES", "Spania"},
        {{"brasiliansk", "brasil", "brazil", "bossa"}, "BR", "Brasil"},
        {{"islandsk", "island", "iceland"}, "IS", "Island"},
        {{"koreansk", "korea", "seoul"}, "KR", QString::fromUtf8("Sør-Korea")},
        {{"irsk", "irland", "ireland", "dublin"}, "IE", "Irland"},
        {{"nederlandsk", "nederland", "holland", "dutch"}, "NL", "Nederland"},
        {{"kanadisk", "canada", "canadian"}, "CA", "Canada"},
        {{"australsk", "australia"}, "AU", "Australia"},
        {{"gresk", "hellas", "greece"}, "GR", "Hellas"},
        {{"finsk", "finland"}, "FI", "Finland"},
        {{"jamaicansk", "jamaica"}, "JM", "Jamaica"},
    };
    return rows;
}

const std::vector<TagRow> &genres()
{
    // Order matters: "city pop" and "j-pop" stand before "pop", so their tags are already
    // collected when the plain row is tried. With "pop" first, a prompt for city pop would end
    // with both tags.
    static const std::vector<TagRow> rows {
        {{"progressiv rock", "progrock", "prog rock", "progressive rock", "prog"}, "progressive rock"},
        {{"smooth jazz"}, "smooth jazz"},
        {{"jazz"}, "jazz"},
        {{"city pop", "citypop"}, "city pop"},
        {{"j-pop", "jpop"}, "jpop"},
        {{"k-pop", "kpop"}, "kpop"},
        {{"anime"}, "anime"},
        {{"lo-fi", "lofi", "lo fi"}, "lofi"},
        {{"ambient"}, "ambient"},
        {{"klassisk rock", "classic rock"}, "classic rock"},
        {{"klassisk", "classical", "symfoni", "orkester"}, "classical"},
        {{"black metal"}, "black metal"},
        {{"heavy metal", "metal", "tungrock"}, "metal"},
        {{"punk"}, "punk"},
        {{"indie"}, "indie"},
        {{"alternativ", "alternative"}, "alternative"},
        {{"rock"}, "rock"},
        {{"synthwave", "retrowave"}, "synthwave"},
        {{"elektronika", "electronic", "electro"}, "electronic"},
        {{"house"}, "house"},
        {{"techno"}, "techno"},
        {{"trance"}, "trance"},
        {{"folkemusikk", "folk"}, "folk"},
        {{"blues"}, "blues"},
        {{"soul"}, "soul"},
        {{"funk"}, "funk"},
        {{"disco"}, "disco"},
        {{"reggae", "dub"}, "reggae"},
        {{"hip hop", "hiphop", "hip-hop", "rap"}, "hip hop"},
        {{"country"}, "country"},
        {{"chillout", "chill", "downtempo"}, "chillout"},
        {{"akustisk", "acoustic"}, "acoustic"},
        {{"piano"}, "piano"},
        {{"opera"}, "opera"},
        {{"pop"}, "pop"},
        {{"nyheter", "news"}, "news"},
    };
    return rows;
}

const std::vector<TagRow> &decades()
{
    // Full years match as well: "1980s" contains both "1980" and "80s". Where a prompt names two
    // decades the earlier row wins, so "90s and 80s" gives 80s.
    static const std::vector<TagRow> rows {
        {{"50-tallet", "50s", "1950"}, "50s"},
        {{"60-tallet", "60s", "1960"}, "60s"},
        {{"70-tallet", "70s", "1970"}, "70s"},
        {{"80-tallet", "80s", "1980"}, "80s"},
        {{"90-tallet", "90s", "1990"}, "90s"},
        {{"2000-tallet", "00s", "2000s"}, "00s"},
    };
    return rows;
}

const QStringList &talkWords()
{
    static const QStringList words {"uten for mye prat", "uten prat", "lite prat", "ikke prat", "ikke mye prat",
        "kun musikk", "bare musikk", "no talk", "without talk", "less talk", "music only"};
    return words;
}

const QStringList &hiFiWords()
{
    static const QStringList words {"hi-fi", "hifi", QString::fromUtf8("høy lydkvalitet"), "god lyd", "tapsfri",
        "lossless", "flac", QString::fromUtf8("høy bitrate"), "high quality"};
    return words;
}

const std::vector<std::pair<QStringList, QStringList>> &moodGroups()
{
    // The left list is looked for in the prompt; the right one is added whole. Its first tag can
    // become the tag of the first search when no genre or decade is known.
    static const std::vector<std::pair<QStringList, QStringList>> groups {
        {{"rolig", "sove", "avslappende", "fokus", "studere", "relax"}, {"chill", "ambient", "lofi"}},
        {{"trening", "energi", "fest", "party", "workout"}, {"dance", "electronic", "pop"}},
        {{"natt", "sen kveld", "late night"}, {"chill", "jazz", "ambient"}},
    };
    return groups;
}

// An empty keyword would match every prompt, so the tables must hold none.
bool containsAny(const QString &text, const QStringList &keywords)
{
    for (const QString &keyword : keywords) {
        if (text.contains(keyword))
            return true;
    }
    return false;
}

// A broader tag already taken makes the plain one redundant: "classic rock" keeps "rock" out.
bool coveredByCollected(const QString &tag, const QStringList &collected)
{
    // Only these three words are covered by substring; any other tag is kept out just by an exact
    // repeat. So "jpop" blocks "pop", while "black metal" does not block "metal".
    for (const char *family : {"rock", "pop", "jazz"}) {
        const QLatin1String word(family);
        if (tag == word) {
            return std::any_of(
                collected.begin(), collected.end(), [&](const QString &taken) { return taken.contains(word); });
        }
    }
    return collected.contains(tag);
}

} // namespace

ConciergeIntent ConciergeParser::parse(const QString &prompt)
{
    // Only this copy is lowered; the prompt keeps its typed form for originalPrompt and the free
    // query.
    const QString text = prompt.toLower().trimmed();
    ConciergeIntent intent;
    intent.originalPrompt = prompt;

    for (const CountryRow &row : countries()) {
        // Code and label are set together from one row, which keeps them both present or both
        // absent.
        if (containsAny(text, row.keywords)) {
            intent.countryCode = row.code;
            intent.countryLabel = row.label;
            break;
        }
    }
    for (const TagRow &row : genres()) {
        // The tags end up in table order: "rock and jazz" gives jazz, then rock, and the first one
        // leads the search plan.
        if (containsAny(text, row.keywords) && !coveredByCollected(row.tag, intent.genres))
            intent.genres.append(row.tag);
    }
    for (const TagRow &row : decades()) {
        if (containsAny(text, row.keywords)) {
            intent.decade = row.tag;
            break;
        }
    }
    intent.avoidTalk = containsAny(text, talkWords());
    intent.preferHiFi = containsAny(text, hiFiWords());
    // Each matching group adds its whole list, so "rolig natt" holds "chill" and "ambient" twice.
    for (const auto &[triggers, tags] : moodGroups()) {
        if (containsAny(text, triggers))
            intent.moodTags.append(tags);
    }
    // Moods and wishes do not clear the free query: "lite prat" alone sets avoidTalk and is still
    // searched as text.
    if (intent.genres.isEmpty() && !intent.countryCode && !intent.decade)
        intent.freeQuery = prompt.trimmed();
    return intent;
}
