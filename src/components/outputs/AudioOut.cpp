/*
 * A loudspeaker modelled as a plain resistor: stamp adds the resistor and, with both pins on
 * nodes, queues an empty event 1 ps ahead; initialize cancels any queued one.
 */
#include "components/outputs/AudioOut.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

AudioOut::AudioOut(std::string type, std::string id) : Comp2Pin(std::move(type), id), eResistor(id)
{
    m_pins[0] = m_pin[0];
    m_pins[1] = m_pin[1];
    // An admittance of 0.125 S is the 8 Ω default impedance.
    setAdmit(0.125);

    addPropGroup(
        {"Main",
         {new boolProp<AudioOut>("Buzzer", "Buzzer", "", this, &AudioOut::isBuzzer, &AudioOut::setBuzzer, 0, "bool"),
          new doubleProp<AudioOut>("Impedance", "Impedance", "Ω", this, &AudioOut::getRes, &AudioOut::setResSafe, 0,
                                   "double")},
         0});
}

AudioOut::~AudioOut() = default;

void AudioOut::initialize()
{
    // With no simulator there is nothing to cancel.
    if (Simulator* sim = Simulator::self())
        sim->cancelEvent(this);
}

void AudioOut::stamp()
{
    eResistor::stamp();
    if (m_pins[0]->getNode() && m_pins[1]->getNode()) {
        if (Simulator* sim = Simulator::self())
            sim->addEvent(1, this);
    }
}

ITEM_CLASS(AudioOut, "AudioOut")
