#pragma once

#include <string>

// Number <-> text conversions that ignore the process locale: circuit texts
// and host messages always use "." as the decimal point.

// strtod in the "C" locale. Same contract as std::strtod (end pointer, errno).
double strtod_c(const char* text, char** end);

// A double written as a default-configured output stream writes it: general
// format, 6 significant digits, trailing zeros dropped ("4700", "1e-05").
std::string format_double(double value);
