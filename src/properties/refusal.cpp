#include "properties/refusal.h"

#include <cmath>
#include <iostream>

bool refuse_value(const std::string& item, const std::string& property, const std::string& text,
                  const std::string& reason)
{
    // Built whole and written at once: refusals come from the host's thread
    // and from a run's, and their lines should not cut into each other.
    std::string line = "Error: ";
    if (!item.empty())
        line += item + " ";
    line += property + ": \"" + text + "\" " + reason + "\n";
    std::cerr << line << std::flush;
    return false;
}

bool accept_finite(const std::string& item, const std::string& property, double value)
{
    return std::isfinite(value) || refuse_value(item, property, value, kNotFinite);
}
