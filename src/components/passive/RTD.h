#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/passive/ThermistorBase.h"

class ItemDescriptor;

// The platinum resistance temperature detector (Callendar-Van Dusen law with
// the coefficients of IEC 60751): R0 (1 + A t + B t^2) from 0 ºC up, plus
// R0 C (t - 100) t^3 below 0 ºC.
//
// "R0" only stores: it takes effect at the next temperature or range change
// or at the start of the next run.
class RTD : public ThermistorBase
{
public:
    RTD(std::string type, std::string id);
    ~RTD() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getR0() const { return m_r0.load(); }
    void setR0(double ohms) { m_r0 = ohms; }

    // The resistance in ohms at a temperature in ºC.
    double resistanceFor(double celsius) const;

    // Applies a pending temperature.
    void updateStep() override;

private:
    static constexpr double kCoefA = 0.0039083;
    static constexpr double kCoefB = -5.775e-7;
    static constexpr double kCoefC = -4.183e-12;

    std::atomic<double> m_r0{100};  // ohms at 0 ºC
};
