#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/passive/VarResBase.h"

class ItemDescriptor;

// The force strain gauge: its value is the force in newtons (0 to 1000 after
// construction) on a 120 ohm gauge bonded to an aluminium bar; the
// resistance grows with the strain and with the temperature away from the
// reference temperature.
//
// The resistance is recomputed only when the force or the range changes (at
// once while the circuit is stopped): "Temp" and "Ref_Temp" alone change
// nothing until then. A run's start recomputes only a change still pending.
class Strain : public VarResBase
{
public:
    Strain(std::string type, std::string id);
    ~Strain() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getRefTemp() const { return m_refTemp.load(); }
    void setRefTemp(double celsius) { m_refTemp = celsius; }
    double getTemp() const { return m_temp.load(); }
    void setTemp(double celsius) { m_temp = celsius; }

    // The gauge's resistance in ohms under a force in newtons.
    double resistanceFor(double force) const;

    // Applies a pending force.
    void updateStep() override;
    // Apply what is pending without marking anything.
    void markChanged() override;
    void initialize() override;

private:
    // The gauge and the specimen.
    static constexpr double kGaugeRes = 120;           // ohms, unstrained at the reference temperature
    static constexpr double kPoisson = 0.3;            // Poisson's ratio of the gauge material
    static constexpr double kResistivityCoef = 1.3;    // resistivity change of the gauge material
    static constexpr double kTransverseSens = 0.01;    // transverse sensitivity
    static constexpr double kYoungModulus = 6.9e10;    // pascals, of the specimen
    static constexpr double kWidth = 1e-4;             // metres, of the loaded cross-section
    static constexpr double kThickness = 0.005;        // metres
    static constexpr double kTempCoef = 2e-5;          // per degree, of the gauge's resistance
    static constexpr double kGaugeExpansion = 1.7e-5;  // per degree
    static constexpr double kSpecimenExpansion = 2.5e-5;

    std::atomic<double> m_refTemp{20};  // ºC
    std::atomic<double> m_temp{20};     // ºC
};
