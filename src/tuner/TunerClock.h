#pragma once

#include <functional>

// The tuner's time: seconds since 2001-01-01 00:00 UTC. No face uses randomness, so a test that replaces the source
// pins every motion on the tuner.
namespace tunerClock {

double now();

// Replaces the source (tests); an empty function puts the system clock back.
void setSource(std::function<double()> source);

} // namespace tunerClock
