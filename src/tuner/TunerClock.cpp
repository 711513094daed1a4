/*
 * Gives the time from a replaceable function, or from the system clock while that function is
 * empty.
 */
#include "tuner/TunerClock.h"

#include <chrono>

namespace tunerClock {

namespace {

// 2001-01-01 00:00 UTC in Unix time.
constexpr double referenceDate = 978307200;

std::function<double()> &source()
{
    static std::function<double()> replaced;
    return replaced;
}

} // namespace

double now()
{
    if (source())
        return source()();
    // The system clock counts from 1970, so the offset comes off: Unix time 978307260 gives 60.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count() - referenceDate;
}

void setSource(std::function<double()> replacement)
{
    source() = std::move(replacement);
}

} // namespace tunerClock
