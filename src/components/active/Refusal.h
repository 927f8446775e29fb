#pragma once

#include <string>

// One line on standard error for a property value a component cannot take:
// "Error: <id> <property>: <value> refused: <reason>". Returns false, the
// answer of the refusing setter, so a setter can end with it.
bool refuse_value(const std::string& id, const char* property, const std::string& value, const char* reason);
bool refuse_value(const std::string& id, const char* property, double value, const char* reason);
