/*
 * Holds the electrical parameters of a digital device and the shared table of logic families. The
 * table is a function-local static that getFamilies fills from two built-in rows and, when
 * present, a family file parsed line by line into named rows. Choosing a family copies a row into
 * the fractions and impedances. updateFamily then calls each virtual setter with volts derived
 * from the supply, while m_updating stops the base setters from turning those volts back into
 * fractions. Outside that update, a setter stores the new level as a fraction of the supply, so a
 * later supply change scales it.
 */
#include "components/logic/LogicFamily.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <optional>

#include "framework/Circuit.h"
#include "properties/numberText.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace {

const char* const kFamilyFile = "logic_families.model";

// Field order follows LogicFamilyData; the supply of -1 leaves the device's own supply in place
// when the row is applied.
const LogicFamilyData kBuiltInRow{-1, 0.5, 0.5, 1e9, 0, 1.0, 0, 40, 0};

std::unordered_map<std::string, LogicFamilyData>& table()
{
    static std::unordered_map<std::string, LogicFamilyData> families;
    return families;
}

// The longest decimal number at the start of the text (blanks before it
// skipped, the rest ignored); none when it starts with no number or the
// number is out of the range of a double.
std::optional<double> leading_decimal(const std::string& text)
{
    // For example, " 2.5e3V" gives 2500, "1e" gives 1 with the dangling exponent left out, and
    // ".5" gives 0.5, while "", "." and "e5" give none.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    auto digits = [&text, &i] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            i = j;
            digits();
        }
    }
    const std::string number = text.substr(begin, i - begin);
    errno = 0;
    const double value = strtod_c(number.c_str(), nullptr);
    // errno is cleared before the call so a leftover ERANGE from earlier code is not taken for
    // this one.
    if (errno == ERANGE)
        return std::nullopt;
    return value;
}

// The recognised keys, in row order.
constexpr const char* kKeys[] = {"supply", "inpLHp", "inpHLp", "inpImp", "inpPul",
                                 "outHip", "outLop", "outImp", "outPul"};

// kKeys and the fields array must stay in the same order; a key outside kKeys, such as a row's
// name, gives null and is ignored.
double* row_field(LogicFamilyData& row, const std::string& key)
{
    double* fields[] = {&row.supply, &row.inpLHp, &row.inpHLp, &row.inpImp, &row.inpPul,
                        &row.outHip, &row.outLop, &row.outImp, &row.outPul};
    for (std::size_t k = 0; k < std::size(kKeys); ++k) {
        if (key == kKeys[k])
            return fields[k];
    }
    return nullptr;
}

}  // namespace

LogicFamily::LogicFamily()
{
    if (table().empty())
        getFamilies();
}

LogicFamily::~LogicFamily() = default;

const std::unordered_map<std::string, LogicFamilyData>& LogicFamily::familyTable()
{
    return table();
}

void LogicFamily::setSupplyV(double) {}

void LogicFamily::setInputHighV(double volts)
{
    // A supply of 0 V keeps the fractions: they cannot be derived from it.
    if (!m_updating && m_supply != 0)
        m_inpLHp = volts / m_supply;
}

void LogicFamily::setInputLowV(double volts)
{
    if (!m_updating && m_supply != 0)
        m_inpHLp = volts / m_supply;
}

void LogicFamily::setInPullups(double) {}

void LogicFamily::setOutHighV(double volts)
{
    if (!m_updating && m_supply != 0)
        m_outHip = volts / m_supply;
}

void LogicFamily::setOutLowV(double volts)
{
    if (!m_updating && m_supply != 0)
        m_outLop = volts / m_supply;
}

void LogicFamily::setInputImped(double) {}

void LogicFamily::setOutImped(double) {}

void LogicFamily::setOutPullups(double) {}

namespace {

double edge_time_ps(double seconds)
{
    // Times below 1 ps become 1 ps and times above 1e6 s are capped: 3e-9 s gives 3000 ps.
    return seconds < 1e-12 ? 1.0 : std::min(seconds, 1e6) * 1e12;
}

}  // namespace

void LogicFamily::setRiseTime(double seconds)
{
    m_riseTime = edge_time_ps(seconds);
}

void LogicFamily::setFallTime(double seconds)
{
    m_fallTime = edge_time_ps(seconds);
}

void LogicFamily::setGateDelay(double seconds)
{
    // Unlike the edge times, a zero delay stays zero.
    m_gateDelay = seconds < 0 ? 0.0 : std::min(seconds, 1e6) * 1e12;
}

std::vector<std::string> LogicFamily::getFamilyNames(const std::string&)
{
    std::vector<std::string> names;
    names.reserve(table().size());
    // Names come in the unordered map's iteration order.
    for (const auto& entry : table())
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> LogicFamily::getFamilyOptions(const std::string&)
{
    return getFamilyNames("");
}

bool LogicFamily::setFamily(const std::string& name)
{
    if (name == "Custom") {
        m_familyName = name;
        // Custom keeps the current fractions and only hands the supply to the setter.
        setSupplyV(m_supply);
        return true;
    }
    const auto found = table().find(name);
    if (found == table().end())
        return refuse_value(familyOwner(), "Family", name, "is not a logic family");
    m_familyName = name;
    setFamilyData(found->second);
    return true;
}

void LogicFamily::setFamilyData(const LogicFamilyData& row)
{
    // The supply is set first, since updateFamily multiplies the fractions by it.
    if (row.supply >= 0)
        m_supply = row.supply;
    setSupplyV(m_supply);
    m_inpLHp = row.inpLHp;
    m_inpHLp = row.inpHLp;
    m_inpImp = row.inpImp;
    m_outHip = row.outHip;
    m_outLop = row.outLop;
    m_outImp = row.outImp;
    updateFamily();
}

void LogicFamily::updateFamily()
{
    // The flag stays set for the whole sequence, so the base setters do not recompute the
    // fractions from the volts they are given.
    m_updating = true;
    setInputHighV(m_supply * m_inpLHp);
    setInputLowV(m_supply * m_inpHLp);
    setInputImped(m_inpImp);
    setInPullups(m_inpPullups);
    setOutHighV(m_supply * m_outHip);
    setOutLowV(m_supply * m_outLop);
    setOutImped(m_outImp);
    setOutPullups(m_outPullups);
    m_updating = false;
}

void LogicFamily::getFamilies()
{
    // The built-in rows go in before the file, so a file row with the same name replaces them;
    // without the file only these two exist.
    table()["Default"] = kBuiltInRow;
    table()["Custom"] = kBuiltInRow;

    const std::string path = find_data_file(kFamilyFile);
    if (!std::ifstream(path).is_open())
        return;
    readFamilyText(file_to_string(path, "LogicFamily::getFamilies()"));
}

void LogicFamily::clearFamilies()
{
    table().clear();
}

bool LogicFamily::readFamilyText(const std::string& text)
{
    // Keys a line leaves out keep their value from the line before; the
    // first line starts from the built-in row.
    const auto builtIn = table().find("Default");
    // The starting values are the current "Default" row, or the built-in row when the table lacks
    // it.
    LogicFamilyData holders = builtIn == table().end() ? kBuiltInRow : builtIn->second;

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty line ends the reading with success; later lines are not read.
        if (line.empty())
            return true;

        std::string name;
        bool anyField = false;
        // The first keyed field names the row and must also carry a number. In "CMOS=0;supply=3.3"
        // the row CMOS gets supply 3.3 and every other value from the line before.
        for (const std::string& field : split_string(line, ';')) {
            const std::size_t equals = field.find('=');
            const std::string key = field.substr(0, equals);
            // Empty fields, such as the one after a trailing ';', are skipped.
            if (key.empty())
                continue;
            const std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
            const std::optional<double> number = leading_decimal(value);
            if (!number) {
                std::cerr << "Error: " << kFamilyFile << ": the value \"" << value << "\" of the line \"" << line
                          << "\" is not a number; the lines from there on are not read" << std::endl;
                return false;
            }
            if (!anyField) {
                name = key;
                anyField = true;
            }
            if (double* holder = row_field(holders, key))
                *holder = *number;
        }
        if (!anyField)
            return true;
        // A repeated name overwrites the earlier row.
        table()[name] = holders;
    }
    return true;
}
