#pragma once

#include <QString>
#include <ostream>

// Lets gtest print Qt texts (also inside lists and optionals) as text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
