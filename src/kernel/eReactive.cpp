/*
 * Gives capacitors and inductors their step-by-step companion model: a step resistance plus a
 * current source between the two pins. The element joins the reactive clock on construction and
 * leaves it on destruction. stamp() seeds the source from the initial state. runEvent() refreshes
 * it when the voltage across moves, and takeNewStep() re-derives it when the step changes.
 */
#include "kernel/eReactive.h"

#include "kernel/AnalogClock.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"

eReactive::eReactive(const std::string& id) : eResistor(id)
{
    if (AnalogClock* clock = AnalogClock::self())
        clock->addReactive(this);
}

eReactive::~eReactive()
{
    if (AnalogClock* clock = AnalogClock::self())
        clock->removeReactive(this);
}

void eReactive::readStep()
{
    AnalogClock* clock = AnalogClock::self();
    // Without a clock the default period is used; a step of 1,000,000 ps becomes 1e-6 s.
    stepPs = clock ? clock->getStep() : AnalogClock::kDefaultPeriod;
    stepSec = static_cast<double>(stepPs) / 1e12;
}

void eReactive::stamp()
{
    eResistor::stamp();
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    if (pin0 && pin1 && pin0->getNode() && pin1->getNode()) {
        // Current entries must exist before stampSource, or the nodes drop the stamped value.
        pin0->createCurrent();
        pin1->createCurrent();
        readStep();
        setRes(getStepRes());
        // getStepCurrent reads lastVolt and curSource, so both are seeded from the initial state
        // first.
        lastVolt = initVolt;
        curSource = initCurrent;
        const double i = getStepCurrent();
        curSource = i;
        // A zero current is not stamped, because new entries already start at 0.
        if (i != 0)
            stampSource(i);
    }
    // This runs even for an unconnected element, so the step fields are always read.
    updateStepSize();
}

void eReactive::runEvent()
{
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    if (!pin0 || !pin1)
        return;
    const double v = pin0->getVolt() - pin1->getVolt();
    // An unchanged voltage keeps the stamped source, so no node is requeued.
    if (v == lastVolt)
        return;
    lastVolt = v;
    curSource = getStepCurrent();
    if (eNode* node = pin0->getNode())
        node->stampCurrent(pin0, curSource);
    if (eNode* node = pin1->getNode())
        node->stampCurrent(pin1, -curSource);
}

void eReactive::updateStepSize()
{
    readStep();
    setRes(getStepRes());
}

void eReactive::takeNewStep()
{
    updateStepSize();
    ePin* pin0 = m_pins[0];
    ePin* pin1 = m_pins[1];
    if (!pin0 || !pin1 || !pin0->getNode() || !pin1->getNode())
        return;  // not stamped in this run
    const double i = getNewStepCurrent();
    if (i != curSource)
        stampSource(i);
}

void eReactive::stampSource(double i)
{
    curSource = i;
    m_pins[0]->getNode()->stampCurrent(m_pins[0], i);
    m_pins[1]->getNode()->stampCurrent(m_pins[1], -i);
}
