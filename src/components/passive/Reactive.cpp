/*
 * Builds the two-pin reactive part as the eReactive element from the left pin to a mid node, in
 * series with a resistor from that node to the right pin. The set value is kept apart from the
 * applied value, which links scale. Each applied change raises the element flag so updateStep
 * recomputes the step size. initialize makes each run's mid node and stamp puts the inner pins on
 * it.
 */
#include "components/passive/Reactive.h"

#include "framework/Pin.h"
#include "kernel/eNode.h"
#include "kernel/midNode.h"

Reactive::Reactive(std::string type, std::string id) : Comp2Pin(std::move(type), id), eReactive(id)
{
    setEpin(0, m_pin[0]);
    setNumEpins(3);  // "-ePin1" and "-ePin2", both on the mid node

    m_resistor = std::make_unique<eResistor>(id + "-resistor");
    // Starts at 1e-6 Ω, so the series resistor is nearly a short until "Resistance" is set.
    m_resistor->setRes(1e-6);
    m_resistor->setEpin(0, getEpin(2));
    m_resistor->setEpin(1, m_pin[1]);

    joinUpdateList();
}

Reactive::~Reactive() = default;

void Reactive::setValue(double value)
{
    m_value.store(value);
    applyValue(value);
}

void Reactive::applyValue(double value)
{
    m_applied.store(value);
    eElement::changed = true;
}

void Reactive::setResistance(double resistance)
{
    m_resistor->setResSafe(resistance);
}

void Reactive::setLinkedValue(double value, int)
{
    // A linked value counts in thousandths of the set value: 500 with 1 H set applies 0.5 H, and
    // the set value stays.
    applyValue(value * m_value.load() / 1000);
}

void Reactive::updateStep()
{
    if (eElement::takeChanged())
        updateStepSize();
}

void Reactive::initialize()
{
    warning = false;
    crashed = false;
    m_midNode = new_mid_node(eElement::getId());
}

void Reactive::stamp()
{
    getEpin(1)->setNode(m_midNode);
    getEpin(2)->setNode(m_midNode);
    // With either outer pin unconnected, the element is not stamped in this run.
    if (m_pin[0]->getNode() && m_pin[1]->getNode())
        eReactive::stamp();
}
