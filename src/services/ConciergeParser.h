#pragma once

#include "services/ConciergeIntent.h"

#include <QString>

// Turns a free sentence in Norwegian or English into a concierge request by spotting keywords of fixed tables.
// Keywords match anywhere as substrings of the lower-cased prompt, so "uk" is found in "ukulele"; table order,
// not word order, decides between rows. Pure; safe on any thread.
class ConciergeParser
{
public:
    static ConciergeIntent parse(const QString &prompt);
};
