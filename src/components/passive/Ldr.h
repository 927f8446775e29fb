#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/passive/VarResBase.h"

class ItemDescriptor;

// The light-dependent resistor: its value is the illuminance in lux (1 after
// construction, range 0 to 1000) and its resistance R1 x lux^-gamma. No
// light at all leaves it open.
//
// "Gamma" and "R1" take effect at the next update (a value change, a run's
// start or, during a run, the next window), even while the circuit is
// stopped.
class Ldr : public VarResBase
{
public:
    Ldr(std::string type, std::string id);
    ~Ldr() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getGamma() const { return m_gamma.load(); }
    void setGamma(double gamma);
    int getR1() const { return m_r1.load(); }
    void setR1(int ohms);

    // Applies a pending value or parameter.
    void updateStep() override;

private:
    std::atomic<int> m_r1{127410};        // ohms at 1 lux
    std::atomic<double> m_gamma{0.8582};  // exponent of the light law
};
