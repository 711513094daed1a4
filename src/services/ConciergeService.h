#pragma once

#include "engine/RadioBrowserClient.h"
#include "engine/RadioStation.h"
#include "services/ConciergeIntent.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// Answers a concierge prompt with ranked directory stations: a short plan of directory searches built from the
// parsed request, merged without repeats and ordered by a small additive score.
class ConciergeService
{
public:
    struct Result
    {
        ConciergeIntent intent;
        QList<RadioStation> stations; // best first, at most maxStations
    };

    static constexpr int maxStations = 36;

    // Runs the plan's searches one after another. A failed search counts as one without stations, except that
    // when every search of the plan failed, the last failure is thrown (DirectoryError): an unreachable directory
    // must not read as "nothing found".
    static QCoro::Task<Result> search(QString prompt, RadioBrowserClient client);

    static qint64 score(const RadioStation &station, const ConciergeIntent &intent);

    // One directory search of the plan.
    struct PlannedSearch
    {
        QString query;
        std::optional<QString> countryCode;
        std::optional<QString> tag;
        int limit = 0;

        bool operator==(const PlannedSearch &) const = default;
    };
    static constexpr int planSteps = 5;
    // Step 1 to 5 of the plan, decided on the number of stations the earlier steps brought (repeats included);
    // nothing when the step does not run. The last step is the free-text search without filters.
    static std::optional<PlannedSearch> plannedSearch(int step, const ConciergeIntent &intent, qsizetype accumulated);
};
