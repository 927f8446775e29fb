#include "properties/numberText.h"

#include <locale.h>

#include <cstdlib>
#include <locale>
#include <sstream>

namespace {
locale_t c_locale()
{
    // Created once, never freed: it lives as long as the process.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
}  // namespace

double strtod_c(const char* text, char** end)
{
    return strtod_l(text, end, c_locale());
}

std::string format_double(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}
