#include "components/active/SCR.h"

#include <cmath>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/eResistor.h"

namespace {

constexpr double kOnRes = 0.0105;  // ohm
constexpr double kOffRes = 1e6;    // ohm
constexpr double kFilter = 0.01;   // V

}  // namespace

SCR::SCR(std::string type, std::string id) : GatedSwitch(std::move(type), id, 4)
{
    addDiode("-dio1", m_pin[0], getEpin(0));
    m_anodeRes = addResistor("-resistorA", getEpin(1), m_pin[1]);
    addGate("-resistorC", 2);
}

SCR::~SCR() = default;

void SCR::stamp()
{
    m_on = false;
    getEpin(0)->setNode(m_midNode);
    getEpin(1)->setNode(m_midNode);
    watchPins();
    m_anodeRes->setRes(kOffRes);
    stampGate();
}

void SCR::voltChanged()
{
    const double vak = pinVolt(0) - pinVolt(1);
    const double vgk = pinVolt(2) - pinVolt(1);
    if (std::fabs(vak) < kFilter && std::fabs(vgk) < kFilter)
        return;  // de-energised: the state stays
    clearConverged();

    const double anode = m_anodeRes->computeCurrent();
    const double gate = m_gateResistor->computeCurrent();
    // F = IA / hold + IG / trigger, written as the two reciprocals give it;
    // an undefined F (a zero setting) is not above 1: off.
    const double perHold = 1 / m_holdCurr.load();
    const double perTrigger = 1 / m_trigCurr.load();
    const double figure = anode * (perHold - perTrigger) + (anode + gate) * perTrigger;
    const bool on = figure > 1;
    if (on == m_on)
        return;
    m_on = on;
    m_anodeRes->setRes(on ? kOnRes : kOffRes);
}

ITEM_CLASS(SCR, "SCR")
