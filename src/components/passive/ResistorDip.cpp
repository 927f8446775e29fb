/*
 * Manages a resizable row of resistor elements, each with its own pin pair, and a pull-up mode
 * that ties every pin B to one node shared by all arrays. "Size" and "PullUp" stop any run before
 * they touch pins or elements. "Resistance" only stores the value and raises `changed`, and
 * updateStep pushes it into every resistor. At a run's start, initialize clears the shared node
 * before any array stamps it. Then stamp moves each pin B onto that node and injects one pull-up
 * current per resistor.
 */
#include "components/passive/ResistorDip.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eResistor.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

eNode ResistorDip::pullUpNode("");

ResistorDip::ResistorDip(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    // Eight resistors, on pins 0 to 15, exist before any property is set.
    addResistors(8);
    // Joining the update list is what lets updateStep apply a resistance stored during a run.
    joinUpdateList();

    addPropGroup({"Main",
                  {new doubleProp<ResistorDip>("Resistance", "Resistance", "Ω", this, &ResistorDip::getResistance,
                                               &ResistorDip::setResistance, 0, "double"),
                   new intProp<ResistorDip>("Size", "Size", "_Resist.", this, &ResistorDip::getSize,
                                            &ResistorDip::setSize, 2, "uint"),
                   new boolProp<ResistorDip>("PullUp", "Pullup", "", this, &ResistorDip::isPullUp,
                                             &ResistorDip::setPullUp, 0, "bool"),
                   new doubleProp<ResistorDip>("PuVolt", "Pullup Voltage", "V", this, &ResistorDip::getPuVolt,
                                               &ResistorDip::setPuVolt, 0, "double")},
                  0});
    // This equals the field's start value of 100, so setResistance returns at its equality check;
    // addResistors has already given each resistor 100 ohms.
    setPropStr("Resistance", "100");
}

ResistorDip::~ResistorDip() = default;

void ResistorDip::setResistance(double ohms)
{
    // Zero and negative requests are floored: 0 or -5 ohm both become 1e-12 ohm.
    const double r = std::max(ohms, 1e-12);
    // An unchanged value raises nothing, so no window re-stamps for it.
    if (r == m_resistance.load())
        return;
    m_resistance = r;
    eElement::changed = true;
    // While stopped, the value is applied at once, and updateStep also consumes the flag; during a
    // run the next window applies it.
    if (!Simulator::runGoingOn())
        updateStep();
}

bool ResistorDip::setSize(int size)
{
    // A size above 256 is refused before any run is stopped.
    if (!accept_at_most(Component::getId(), "Size", size, kMaxSize))
        return false;
    if (size <= 0 || size == m_size)
        return true;
    Simulator::stopCurrentRun();
    // Shrinking drops the highest-numbered resistors: going from 8 to 5 deletes pins 10 to 15.
    if (size < m_size)
        removeResistors(m_size - size);
    else
        addResistors(size - m_size);
    return true;
}

void ResistorDip::setPullUp(bool on)
{
    if (on == m_pullUp.load())
        return;
    Simulator::stopCurrentRun();
    m_pullUp = on;
    for (int i = 0; i < m_size; ++i) {
        Pin* b = pin(2 * i + 1);
        if (on)
            b->removeConnector();  // for good: switching off does not bring it back
        else
            b->setNode(nullptr);
    }
}

void ResistorDip::addResistors(int count)
{
    const double ohms = m_resistance.load();
    for (int n = 0; n < count; ++n) {
        // Numbering continues from the present size, so resistor i keeps pins 2i and 2i+1 in
        // m_pins.
        const int i = m_size++;
        const std::string id = Component::getId() + "-resistor" + std::to_string(i);
        auto resistor = std::make_unique<eResistor>(id);
        Pin* a = new Pin(id + "-ePin" + std::to_string(2 * i), 0, this);
        resistor->setEpin(0, a);
        Pin* b = new Pin(id + "-ePin" + std::to_string(2 * i + 1), 0, this);
        resistor->setEpin(1, b);
        // New resistors take the present resistance, not a default.
        resistor->setRes(ohms);
        m_pins.push_back(a);
        m_pins.push_back(b);
        m_resistors.push_back(std::move(resistor));
    }
}

void ResistorDip::removeResistors(int count)
{
    // The count is capped at the size: removing 10 from an array of 8 leaves 0.
    const int size = m_size - std::min(count, m_size);
    for (std::size_t i = 2 * static_cast<std::size_t>(size); i < m_pins.size(); ++i)
        deletePin(m_pins[i]);
    m_pins.resize(2 * static_cast<std::size_t>(size));
    m_resistors.resize(static_cast<std::size_t>(size));
    m_size = size;
    // No entry of a deleted pin may stay in the shared node. While no run
    // goes on nothing needs the node's entries: every start stamps them
    // afresh.
    if (!Simulator::runGoingOn() || pullUpNode.getPins().empty())
        pullUpNode.reset();
}

void ResistorDip::remove()
{
    // Emptying the array first lets removeResistors clear the shared node's entries when no run
    // goes on.
    removeResistors(m_size);
    Component::remove();
}

void ResistorDip::initialize()
{
    // No run numbers or resets the shared node, and every array stamps it
    // afresh; every element initialises before any stamps.
    pullUpNode.reset();
}

void ResistorDip::stamp()
{
    if (!m_pullUp.load())
        return;
    // This snapshot is what updateStep uses, so a "PuVolt" change made during a run waits for the
    // next start.
    m_stampedPuVolt = m_puVolt.load();
    pullUpNode.setVolt(m_stampedPuVolt);
    const double ohms = m_resistance.load();
    for (int i = 0; i < m_size; ++i) {
        pin(2 * i + 1)->setNode(&pullUpNode);
        // Pin A gets its current entry before its pull-up current is stamped into it.
        pin(2 * i)->createCurrent();
        stampPullUp(i, ohms);
    }
}

void ResistorDip::stampPullUp(int i, double ohms)
{
    Pin* a = pin(2 * i);
    // An unconnected pin A gets no current. At 5 V and 100 ohms, 0.05 A goes into pin A's node.
    if (eNode* node = a->getNode())
        node->stampCurrent(a, m_stampedPuVolt / ohms);
}

void ResistorDip::updateStep()
{
    // takeChanged tests and clears the flag together, so one change is applied in only one window.
    if (!eElement::takeChanged())
        return;
    const double ohms = m_resistance.load();
    const bool pulledUp = m_pullUp.load();
    for (int i = 0; i < m_size; ++i) {
        m_resistors[static_cast<std::size_t>(i)]->setRes(ohms);
        // The pull-up source keeps its voltage behind the new resistance.
        if (pulledUp)
            stampPullUp(i, ohms);
    }
}

ITEM_CLASS(ResistorDip, "ResistorDip")
