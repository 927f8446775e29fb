/*
 * Builds the triac on the shared anti-parallel network plus a gate resistor on inner pin 5. It
 * switches the main resistor only from the magnitudes of the gate and main currents.
 */
#include "components/active/Triac.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eResistor.h"

namespace {

constexpr double kOnRes = 0.01;  // ohm
constexpr double kOffRes = 1e6;  // ohm

}  // namespace

Triac::Triac(std::string type, std::string id) : GatedSwitch(std::move(type), id, 6)
{
    m_mainRes = addAntiParallelNetwork();
    addGate("-gateRes", 5);
}

Triac::~Triac() = default;

void Triac::stamp()
{
    m_on = false;
    bindAntiParallelNetwork();
    watchPins();
    m_mainRes->setRes(kOffRes);
    stampGate();
}

void Triac::voltChanged()
{
    const double main = std::fabs(m_mainRes->computeCurrent());
    const double gate = std::fabs(m_gateResistor->computeCurrent());
    // The gate test comes first, so a gate current above the trigger keeps the triac on even when
    // the main current is below the hold.
    if (gate > m_trigCurr.load()) {
        if (!m_on) {
            m_on = true;
            m_mainRes->setRes(kOnRes);
        }
    } else if (m_on && main < m_holdCurr.load()) {
        m_on = false;
        m_mainRes->setRes(kOffRes);
    }
}

void Triac::reapply()
{
    m_gateResistor->setRes(m_gateRes.load());
}

ITEM_CLASS(Triac, "Triac")
