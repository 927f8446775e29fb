#include "components/electromechanical/Relay.h"

#include <cmath>

#include "components/passive/Inductor.h"
#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "properties/propertyAdapters.h"

// The relay's coil: an inductor whose present current the relay reads.
class RelayCoil : public Inductor
{
public:
    using Inductor::Inductor;
    // The companion current is the inductor current with its sign turned.
    double presentCurrent() const { return -curSource; }

    // A coil with an unwired pin is not stamped in the run and carries no
    // current; its reactive step would still integrate the voltage between
    // the wired pin and its inner node into a current the relay would read.
    void runEvent() override
    {
        if (m_pin[0]->getNode() && m_pin[1]->getNode())
            Inductor::runEvent();
    }
};

Relay::Relay(std::string type, std::string id) : MechContact(std::move(type), id)
{
    m_pins.assign(4, nullptr);
    m_pin.assign(2, nullptr);
    m_reservedEpins = 4;

    m_coil = std::make_unique<RelayCoil>("Inductor", id + "-inductor");
    m_coil->setValue(0.1);
    m_coil->setResistance(100.0);
    for (std::size_t i = 0; i < 2; ++i) {
        m_pin[i] = m_coil->getPins()[i];
        registerPin(m_pin[i]);
    }
    setupSwitches(1, 1);

    addPropGroup({"Main", contactProperties(), 0});
    addPropGroup({"Electric",
                  {new doubleProp<Relay>("IOn", "IOn", "A", this, &Relay::getIOn, &Relay::setIOn, 0, "double"),
                   new doubleProp<Relay>("IOff", "IOff", "A", this, &Relay::getIOff, &Relay::setIOff, 0, "double")},
                  0});
    Inductor* coil = m_coil.get();
    addPropGroup({"Coil",
                  {new doubleProp<Inductor>("Inductance", "Inductance", "H", coil, &Reactive::getValue,
                                            &Reactive::setValue, 0, "double"),
                   new doubleProp<Inductor>("Rcoil", "Resistance", "Ω", coil, &Reactive::getResistance,
                                            &Reactive::setResistance, 0, "double")},
                  0});
}

Relay::~Relay()
{
    deleteCoil();
}

void Relay::deleteCoil()
{
    if (!m_coil)
        return;
    // The coil's pins are deleted once, by the coil.
    for (std::size_t i = 0; i < 2 && i < m_pin.size(); ++i) {
        if (m_pin[i])
            pinDestroyed(m_pin[i]);
        m_pin[i] = nullptr;
    }
    m_coil->remove();
    m_coil.reset();
}

void Relay::initialize()
{
    m_coilState = false;
}

void Relay::stamp()
{
    MechContact::stamp();
    for (std::size_t i = 0; i < 2; ++i) {
        if (m_pin[i])
            m_pin[i]->watchNode(this, true);
    }
}

void Relay::voltChanged()
{
    const double current = std::abs(getCoilCurrent());
    // A current that is not a number compares false: open.
    const bool demand = m_coilState ? current > m_iOff.load() : current > m_iOn.load();
    m_coilState = demand;
    if (demand != m_state.load())
        setSwitch(demand);
}

void Relay::remove()
{
    MechContact::remove();
    deleteCoil();
}

void Relay::setIOn(double amperes)
{
    if (amperes > 0)
        m_iOn = amperes;
}

double Relay::getCoilCurrent() const
{
    return m_coil ? m_coil->presentCurrent() : 0.0;
}

Component* Relay::getCoil() const
{
    return m_coil.get();
}

UNLISTED_ITEM_CLASS(Relay, "RelaySPST")
