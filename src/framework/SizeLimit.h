#pragma once

#include <iostream>
#include <string>

// For the components whose size property makes pins or inner elements.

// A size of at most `bound` passes. A larger one is refused with one line
// naming the part, the property and the value: the caller changes nothing
// and a run goes on.
inline bool size_within(const std::string& id, const char* property, int size, int bound, int present)
{
    if (size <= bound)
        return true;
    std::cerr << "Error: " << id << " " << property << ": " << size << " is more than " << bound << "; kept " << present
              << std::endl;
    return false;
}
