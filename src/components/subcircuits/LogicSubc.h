#pragma once

#include <cstdint>
#include <string>

#include "components/subcircuits/SubCircuit.h"

// A subcircuit of a "Logic" package: one set of electrical and timing
// values shown on the subcircuit itself. Writing one hands it on as text,
// under the same property id, to every inner component (pin tunnels
// included), so the digital parts inside follow values set in one place
// while the others ignore them. Written again, a value is sent again; the
// defaults are never sent.
//
// The three times are kept as whole picoseconds and read and written in
// seconds: a negative time is 0, one beyond 64 bits of picoseconds (or not
// a number) is refused with a line and sends nothing.
class LogicSubc : public SubCircuit
{
public:
    LogicSubc(std::string type, std::string id);
    ~LogicSubc() override;

    double getInputHighV() const { return m_inputHighV; }
    void setInputHighV(double volts);
    double getInputLowV() const { return m_inputLowV; }
    void setInputLowV(double volts);
    double getOutHighV() const { return m_outHighV; }
    void setOutHighV(double volts);
    double getOutLowV() const { return m_outLowV; }
    void setOutLowV(double volts);
    double getInputImped() const { return m_inputImped; }
    void setInputImped(double ohms);
    double getOutImped() const { return m_outImped; }
    void setOutImped(double ohms);

    // Seconds.
    double getGateDelay() const;
    bool setGateDelay(double seconds);
    double getRiseTime() const;
    bool setRiseTime(double seconds);
    double getFallTime() const;
    bool setFallTime(double seconds);

    std::uint64_t gateDelayPs() const { return m_gateDelay; }
    std::uint64_t riseTimePs() const { return m_riseTime; }

private:
    // The text to every inner component under the property id.
    void sendToInner(const std::string& property, const std::string& text);
    // Stores a value and sends it as "%f" text with its unit.
    void setLevel(double& field, double value, const std::string& property, const std::string& unit);
    bool setTime(std::uint64_t& field, double seconds, const std::string& property);

    double m_inputHighV = 2.5;
    double m_inputLowV = 2.5;
    double m_outHighV = 5.0;
    double m_outLowV = 0.0;
    double m_inputImped = 1e9;
    double m_outImped = 40;
    std::uint64_t m_gateDelay = 10000;
    std::uint64_t m_riseTime = 3000;
    std::uint64_t m_fallTime = 4000;
};
