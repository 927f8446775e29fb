/*
 * Builds the "Electric" and "Edges" property groups of a Logic subcircuit and passes each written
 * value on to the inner components under the same property id. Voltages and impedances go through
 * setLevel, which stores the double and sends its "%f" text with the unit. The three times go
 * through setTime, which turns seconds into whole picoseconds, refuses counts that do not fit 64
 * bits, and sends the integer count with "ps".
 */
#include "components/subcircuits/LogicSubc.h"

#include <cmath>
#include <cstdio>

#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// The ohm sign is both the unit shown for the two impedances and the unit sent with them to inner
// components.
const char* const kOhm = "Ω";

// As the C format "%f" writes it.
std::string fixed_six(double value)
{
    // The largest double takes 309 digits, a sign, a point and six more.
    char text[320];
    // snprintf never writes past the buffer and always ends the text, so a wider value would be
    // cut short rather than overrun; 1.5 gives "1.500000".
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

LogicSubc::LogicSubc(std::string type, std::string id) : SubCircuit(std::move(type), std::move(id))
{
    m_subcType = SubcircuitItem::kLogic;
    // The entries with an empty id bind no getter or setter; each doubleProp ties its id to the
    // accessors below, and that same id is what sendToInner passes on.
    addPropGroup({"Electric",
                  {new comProperty("", "Inputs:", "", "", 0),
                   new doubleProp<LogicSubc>("Input_High_V", "Low to High Threshold", "V", this,
                                             &LogicSubc::getInputHighV, &LogicSubc::setInputHighV, 0, "double"),
                   new doubleProp<LogicSubc>("Input_Low_V", "High to Low Threshold", "V", this,
                                             &LogicSubc::getInputLowV, &LogicSubc::setInputLowV, 0, "double"),
                   new doubleProp<LogicSubc>("Input_Imped", "Input Impedance", kOhm, this, &LogicSubc::getInputImped,
                                             &LogicSubc::setInputImped, 0, "double"),
                   new comProperty("", "Outputs:", "", "", 0),
                   new doubleProp<LogicSubc>("Out_High_V", "Output High Voltage", "V", this, &LogicSubc::getOutHighV,
                                             &LogicSubc::setOutHighV, 0, "double"),
                   new doubleProp<LogicSubc>("Out_Low_V", "Output Low Voltage", "V", this, &LogicSubc::getOutLowV,
                                             &LogicSubc::setOutLowV, 0, "double"),
                   new doubleProp<LogicSubc>("Out_Imped", "Output Impedance", kOhm, this, &LogicSubc::getOutImped,
                                             &LogicSubc::setOutImped, 0, "double")},
                  0},
                 true);
    // These ids end in "_ps", but the adapters read and write seconds; setTime converts between
    // the two.
    addPropGroup({"Edges",
                  {new doubleProp<LogicSubc>("Tpd_ps", "Gate Delay ", "ps", this, &LogicSubc::getGateDelay,
                                             &LogicSubc::setGateDelay, 0, "double"),
                   new doubleProp<LogicSubc>("Tr_ps", "Rise Time", "ps", this, &LogicSubc::getRiseTime,
                                             &LogicSubc::setRiseTime, 0, "double"),
                   new doubleProp<LogicSubc>("Tf_ps", "Fall Time", "ps", this, &LogicSubc::getFallTime,
                                             &LogicSubc::setFallTime, 0, "double")},
                  0},
                 true);
}

LogicSubc::~LogicSubc() = default;

void LogicSubc::sendToInner(const std::string& property, const std::string& text)
{
    // A component without the property, or one that refuses the text,
    // stays as it was; the others still receive it.
    for (Component* inner : m_innerComponents)
        inner->setPropStr(property, text);
}

void LogicSubc::setLevel(double& field, double value, const std::string& property, const std::string& unit)
{
    // Nothing is checked here: any double, negative included, is stored before it is sent, so the
    // getter shows it even when every inner component refuses the text.
    field = value;
    sendToInner(property, fixed_six(value) + " " + unit);
}

bool LogicSubc::setTime(std::uint64_t& field, double seconds, const std::string& property)
{
    // 2^64 ps: the first count that does not fit.
    constexpr double kBeyond = 18446744073709551616.0;
    // For example, 0.5 s gives 500000000000 ps, and -3e-12 s gives -3.
    const double picoseconds = seconds * 1e12;
    // NaN and the infinities fail isfinite, and 2^64 or more would not fit the cast; in both cases
    // the field and the inner components are left as they were and refuse_value's result is
    // returned.
    if (!std::isfinite(picoseconds) || picoseconds >= kBeyond)
        return refuse_value(Component::getId(), property, refused_text(seconds) + " s", "is more than 2^64 ps");
    // Zero or negative becomes 0; anything else is truncated toward zero, so 2.9 ps stores 2.
    field = picoseconds <= 0 ? 0 : static_cast<std::uint64_t>(picoseconds);
    // The integer count is sent, not the seconds: 0.5 s sends "500000000000 ps".
    sendToInner(property, std::to_string(field) + " ps");
    return true;
}

void LogicSubc::setInputHighV(double volts)
{
    setLevel(m_inputHighV, volts, "Input_High_V", "V");
}

void LogicSubc::setInputLowV(double volts)
{
    setLevel(m_inputLowV, volts, "Input_Low_V", "V");
}

void LogicSubc::setOutHighV(double volts)
{
    setLevel(m_outHighV, volts, "Out_High_V", "V");
}

void LogicSubc::setOutLowV(double volts)
{
    setLevel(m_outLowV, volts, "Out_Low_V", "V");
}

void LogicSubc::setInputImped(double ohms)
{
    setLevel(m_inputImped, ohms, "Input_Imped", kOhm);
}

void LogicSubc::setOutImped(double ohms)
{
    setLevel(m_outImped, ohms, "Out_Imped", kOhm);
}

double LogicSubc::getGateDelay() const
{
    // The count is turned back into seconds: the default 10000 ps reads as 1e-8 s.
    return static_cast<double>(m_gateDelay) * 1e-12;
}

bool LogicSubc::setGateDelay(double seconds)
{
    // The bool tells the caller whether the value was taken.
    return setTime(m_gateDelay, seconds, "Tpd_ps");
}

double LogicSubc::getRiseTime() const
{
    return static_cast<double>(m_riseTime) * 1e-12;
}

bool LogicSubc::setRiseTime(double seconds)
{
    return setTime(m_riseTime, seconds, "Tr_ps");
}

double LogicSubc::getFallTime() const
{
    return static_cast<double>(m_fallTime) * 1e-12;
}

bool LogicSubc::setFallTime(double seconds)
{
    return setTime(m_fallTime, seconds, "Tf_ps");
}
