#include "properties/comProperty.h"

#include "properties/numberText.h"
#include "properties/refusal.h"
#include "properties/unitMultipliers.h"

#include <cerrno>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

comProperty::comProperty(const std::string& name, const std::string& caption, const std::string& unit,
                         const std::string& type, int flags)
    : m_name(name), m_caption(caption), m_type(type), m_unit(unit), m_flags(static_cast<uint8_t>(flags & 0xFF))
{
}

bool comProperty::setValStr(const std::string&)
{
    return false;
}
std::string comProperty::getValStr()
{
    return "0.0";
}
double comProperty::getValue()
{
    return 0.0;
}
std::string comProperty::toString()
{
    return getValStr();
}

numProp::numProp(const std::string& name, const std::string& caption, const std::string& unit, const std::string& type,
                 int flags)
    : comProperty(name, caption, unit, type, flags)
{
}

namespace {

std::vector<std::string> split_words(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word as a number; on failure the reason, else nullptr.
// `overflow` tells a number beyond the double range.
const char* convert_word(const std::string& word, double& number, bool& overflow)
{
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    number = strtod_c(begin, &end);
    overflow = errno == ERANGE && std::isinf(number);
    if (end == begin || errno == ERANGE)
        return "stod";
    if (*end != '\0')
        return "invalid characters in number";
    return nullptr;
}

}  // namespace

double numProp::parseValue(const std::string& text, bool* ok)
{
    if (ok)
        *ok = true;
    const std::vector<std::string> words = split_words(text);
    if (words.empty())
        return 0;

    // "nan", "inf" and numbers beyond the double range, alone or with their
    // unit, give no value a component can work with: refused here, once for
    // all, with a line that names the item, the property and the text.
    const auto refuseNotFinite = [&] {
        refuse_value(m_owner ? *m_owner : std::string(), m_name, text, kNotFinite);
        if (ok)
            *ok = false;
        return 0.0;
    };

    double number = 0;
    bool overflow = false;
    if (const char* reason = convert_word(words.front(), number, overflow)) {
        std::cerr << "Error converting " << words.front() << " to double: " << reason << std::endl;
        if (overflow)
            return refuseNotFinite();
        if (ok)
            *ok = false;
        return 0;
    }
    const std::string unit = words.size() >= 2 && words.back().front() != '_' ? words.back() : m_unit;
    const double value = number * get_unit_multiplier(unit);
    if (!std::isfinite(value))
        return refuseNotFinite();
    m_unit = unit;
    return value;
}

std::string numProp::formatValue(double value) const
{
    std::string text = format_double(value / get_unit_multiplier(m_unit));
    if (!m_unit.empty())
        text += " " + m_unit;
    return text;
}

std::string numProp::valueWithUnit(double value, const std::string& unit) const
{
    return format_double(value) + " " + unit;
}

strBaseProp::strBaseProp(const std::string& name, const std::string& caption, const std::string& unit,
                         const std::string& type, int flags)
    : comProperty(name, caption, unit, type, flags)
{
}

double strBaseProp::getValue()
{
    const std::string text = getValStr();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double number = strtod_c(begin, &end);
    if (end == begin)
        throw std::invalid_argument("stod");
    if (errno == ERANGE)
        throw std::out_of_range("stod");
    return number;
}

namespace {
// Item lines hold values inside double quotes on one line, so these five
// characters travel as entities. The ampersand itself is not escaped: older
// circuit texts were written that way.
const std::pair<const char*, const char*> xml_escapes[] = {
    {"\n", "&#xa;"}, {"\"", "&#x22;"}, {"<", "&#x3C;"}, {"=", "&#x3D;"}, {">", "&#x3E;"}};
}  // namespace

std::string strBaseProp::escapeXml(std::string text)
{
    for (const auto& [plain, entity] : xml_escapes)
        replace_all_in_place(text, plain, entity);
    return text;
}

std::string strBaseProp::unescapeXml(std::string text)
{
    for (const auto& [plain, entity] : xml_escapes)
        replace_all_in_place(text, entity, plain);
    return text;
}
