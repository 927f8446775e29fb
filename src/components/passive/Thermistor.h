#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/passive/ThermistorBase.h"

class ItemDescriptor;

// The NTC thermistor: R25 x 2.7182^(B (1/T - 1/298.15 K)) at the
// temperature T in kelvin. At 0 K or below, and wherever the law gives no
// number, it is open.
//
// "B" and "R25" take effect at the next update, even while the circuit is
// stopped.
class Thermistor : public ThermistorBase
{
public:
    Thermistor(std::string type, std::string id);
    ~Thermistor() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    int getB() const { return m_bValue.load(); }
    void setB(int kelvin);
    int getR25() const { return m_r25.load(); }
    void setR25(int ohms);

    // The resistance in ohms at a temperature in ºC.
    double resistanceFor(double celsius) const;

    // Applies a pending temperature or parameter.
    void updateStep() override;

private:
    std::atomic<int> m_bValue{3455};  // kelvin
    std::atomic<int> m_r25{10000};    // ohms at 25 ºC
};
