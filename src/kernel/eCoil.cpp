/*
 * Models one winding of a coupled set as a resistor-derived element that sits between two inner
 * nodes, with an inner resistor linking each inner node to an outside node. initialize() makes
 * fresh inner nodes, so it must run before connectPins(), which puts the winding's pins and the
 * resistors' inner ends on those nodes. addCurrent() keeps a running winding current and stamps it
 * as a current source. stampCoupling() adds the mutual admittance toward another winding's nodes.
 */
#include "kernel/eCoil.h"

#include "kernel/Simulator.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"

namespace {

constexpr double kInnerAdmit = 1000;  // S: the 1 mOhm inner resistors

eNode* nodeOf(const ePin* pin)
{
    return pin ? pin->getNode() : nullptr;
}

}  // namespace

eCoil::eCoil(int index, int polarity, int size, double baseInductance, double turns, const std::string& id)
    : eResistor(id),
      index(index),
      polarity(polarity),
      size(size),
      turns(turns),
      inductance(baseInductance * turns * turns),
      res0(id + "resistor0"),
      res1(id + "resistor1")
{
    // Each inner resistor has its outside end on pin 0 and its inner end on pin 1; setPinNode and
    // connectPins rely on that split.
    setNumEpins(2);
    res0.setNumEpins(2);
    res1.setNumEpins(2);
    res0.setAdmit(kInnerAdmit);
    res1.setAdmit(kInnerAdmit);
}

eCoil::~eCoil() = default;

void eCoil::initialize()
{
    // Owned by the Simulator's node list from here on (without a
    // Simulator nobody would own them).
    if (!Simulator::self()) {
        node0 = node1 = nullptr;
        return;
    }
    node0 = new eNode(getId() + "enode0");
    node1 = new eNode(getId() + "enode1");
}

void eCoil::setPinNode(int i, eNode* node)
{
    eResistor& resistor = i == 0 ? res0 : res1;
    // Only the outside end is placed here; the inner end joins node0 or node1 in connectPins.
    resistor.getEpin(0)->setNode(node);
}

void eCoil::connectPins()
{
    m_pins[0]->setNode(node0);
    res0.getEpin(1)->setNode(node0);
    m_pins[1]->setNode(node1);
    res1.getEpin(1)->setNode(node1);
    m_pins[0]->createCurrent();
    m_pins[1]->createCurrent();
    // The winding current restarts from zero at each run, because addCurrent only adds to it.
    windingCurrent = 0;
    eResistor::stamp();
}

double eCoil::getVoltage() const
{
    return m_pins[0]->getVolt() - m_pins[1]->getVolt();
}

void eCoil::addCurrent(double amperes)
{
    // The stamped value is the running total: steps of 0.1 A and then 0.05 A stamp 0.15 A, as
    // -total at pin 0 and +total at pin 1.
    windingCurrent += amperes;
    if (eNode* node = m_pins[0]->getNode())
        node->stampCurrent(m_pins[0], -windingCurrent);
    if (eNode* node = m_pins[1]->getNode())
        node->stampCurrent(m_pins[1], windingCurrent);
}

void eCoil::stampCoupling(const eCoil& other, double g)
{
    const eNode* a = nodeOf(other.m_pins[0]);
    const eNode* b = nodeOf(other.m_pins[1]);
    // A pin without a node couples toward number 0.
    const int numberA = a ? a->getNumber() : 0;
    const int numberB = b ? b->getNumber() : 0;
    // Each end of this winding gets g x (V(A) - V(B)), with opposite signs at its two ends.
    m_pins[0]->addCoupling(numberA, -g);
    m_pins[0]->addCoupling(numberB, g);
    m_pins[1]->addCoupling(numberA, g);
    m_pins[1]->addCoupling(numberB, -g);
}
