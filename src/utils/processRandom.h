#pragma once

#include <cstdint>

// The one pseudo-random generator of the process (a std::mt19937 with its
// default seed until something seeds it). Flip-flops draw their start state
// from it at every start of a run; tests seed it to make those states
// reproducible. Every call takes the generator's lock.

// The next number of the generator.
std::uint32_t process_random();
// Restarts the generator from `seed`.
void seed_process_random(std::uint32_t seed);
