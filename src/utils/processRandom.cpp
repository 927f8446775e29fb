/*
 * Keeps one process-wide std::mt19937 and its mutex as function-local statics, built on first use;
 * every draw and every reseed holds that mutex, so they never interleave.
 */
#include "utils/processRandom.h"

#include <mutex>
#include <random>

namespace {

std::mutex& generator_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::mt19937& generator()
{
    static std::mt19937 engine;
    return engine;
}

}  // namespace

std::uint32_t process_random()
{
    std::lock_guard<std::mutex> lock(generator_mutex());
    return static_cast<std::uint32_t>(generator()());
}

void seed_process_random(std::uint32_t seed)
{
    std::lock_guard<std::mutex> lock(generator_mutex());
    generator().seed(seed);
}
