/*
 * Writes the refusal line for a property value to standard error and always returns false; the
 * double overload formats the number as text first.
 */
#include "components/active/Refusal.h"

#include <iostream>

#include "properties/numberText.h"

bool refuse_value(const std::string& id, const char* property, const std::string& value, const char* reason)
{
    std::cerr << "Error: " << id << " " << property << ": " << value << " refused: " << reason << std::endl;
    return false;
}

bool refuse_value(const std::string& id, const char* property, double value, const char* reason)
{
    return refuse_value(id, property, format_double(value), reason);
}
