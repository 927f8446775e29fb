/*
 * Builds an analog multiplexer whose channels are resistors from the common pin's node to each
 * channel pin. The pins and channels are rebuilt whenever the address width changes. voltChanged
 * reads the enable and address pins, and a changed selection queues an event. runEvent then gives
 * the admittance 1 / Impedance to the selected channel and 1e-9 S to all the others.
 */
#include "components/active/MuxAnalog.h"

#include <cmath>

#include "framework/Circuit.h"
#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eResistor.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// runEvent recognises an open channel by comparing its admittance with this exact value.
constexpr double kOpenAdmit = 1e-9;            // S, a channel not selected
constexpr double kThreshold = 2.5;             // V, control levels
// 10000 ps is 10 ns.
constexpr std::uint64_t kSwitchDelay = 10000;  // ps

}  // namespace

MuxAnalog::MuxAnalog(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_inputPin = new Pin(id + "-PinInput", 0, this);
    m_enablePin = new Pin(id + "-PinEnable", 0, this);
    m_enablePin->setInverted(true);

    // The multiplexer starts with 3 address bits, which gives 8 channels.
    setupAddress(3);

    joinUpdateList();

    addPropGroup({"Main",
                  {new intProp<MuxAnalog>("Address_Bits", "Address Size", "_Bits", this, &MuxAnalog::getAddrBits,
                                          &MuxAnalog::setAddrBits, 2, "uint"),
                   new doubleProp<MuxAnalog>("Impedance", "Impedance", "Ω", this, &MuxAnalog::getImpedance,
                                             &MuxAnalog::setImpedance, 0, "double")},
                  0});
}

// Pins and channels go in remove(); whatever is left is deleted here (the
// channels) and by the Component (the pins).
MuxAnalog::~MuxAnalog() = default;

eResistor* MuxAnalog::getChannelResistor(int channel) const
{
    return m_resistors.at(static_cast<std::size_t>(channel)).get();
}

bool MuxAnalog::setAddrBits(int bits)
{
    // Every channel is built at once.
    if (!accept_at_most(Component::getId(), "Address_Bits", bits, kMaxAddrBits))
        return false;
    // Asking for the present count skips the rebuild, so the run is not stopped.
    if (bits != m_addrBits)
        setupAddress(bits);
    return true;
}

bool MuxAnalog::setImpedance(double ohms)
{
    if (!accept_finite(Component::getId(), "Impedance", ohms)
        || !accept_above(Component::getId(), "Impedance", ohms, 0))
        return false;
    // The impedance is kept as an admittance; for example, 1000 Ω is stored as 1e-3 S.
    m_admit = 1 / ohms;
    // updateStep then re-reads the controls. runEvent changes only channels whose state changes,
    // so a channel that is already connected keeps its old admittance.
    eElement::changed = true;
    return true;
}

void MuxAnalog::setupAddress(int bits)
{
    // For example, 0 bits becomes 1 bit, which gives 2 channels.
    if (bits <= 0)
        bits = 1;
    const int channels = 1 << bits;

    // The rebuild deletes and makes pins and elements: never under a step.
    Simulator::stopCurrentRun();

    // The count moves by the difference. For example, going from 3 bits to 2 removes pinAddr2 and
    // channels 4 to 7.
    if (bits < m_addrBits)
        removeAddrPins(m_addrBits - bits);
    else
        addAddrPins(bits - m_addrBits);

    if (channels < m_channels)
        removeChannels(m_channels - channels);
    else
        addChannels(channels - m_channels);
    // addChannels has already set this count, but removeChannels leaves it to the caller.
    m_channels = channels;
}

void MuxAnalog::addAddrPins(int count)
{
    const std::string id = Component::getId();
    // Numbering continues from the present count, so the pin names stay contiguous.
    for (int i = 0; i < count; ++i)
        m_addrPins.push_back(new Pin(id + "-pinAddr" + std::to_string(m_addrBits + i), 0, this));
    m_addrBits += count;
}

void MuxAnalog::removeAddrPins(int count)
{
    for (int i = 0; i < count && !m_addrPins.empty(); ++i) {
        deletePin(m_addrPins.back());
        m_addrPins.pop_back();
    }
    // The count is taken from the list rather than by subtraction, so it cannot fall below 0.
    m_addrBits = static_cast<int>(m_addrPins.size());
}

void MuxAnalog::addChannels(int count)
{
    const std::string id = Component::getId();
    const int first = m_channels;
    m_channels += count;
    m_pins.resize(static_cast<std::size_t>(m_channels), nullptr);
    for (int i = first; i < m_channels; ++i) {
        const std::string resistorId = id + "-resistor" + std::to_string(i);
        auto resistor = std::make_unique<eResistor>(resistorId);
        auto inner = std::make_unique<ePin>(resistorId + "-pinL", 0);
        // Element pin i is channel i's inner pin. The inner pin and the resistor belong to the
        // unique_ptr lists, while the channel pin belongs to the component.
        setEpin(i, inner.get());
        resistor->setEpin(0, inner.get());
        Pin* channel = new Pin(id + "-pin" + std::to_string(i), 0, this);
        resistor->setEpin(1, channel);
        // A new channel starts open.
        resistor->setAdmit(kOpenAdmit);
        m_channelPins.push_back(channel);
        m_innerPins.push_back(std::move(inner));
        m_resistors.push_back(std::move(resistor));
    }
}

void MuxAnalog::removeChannels(int count)
{
    for (int i = 0; i < count && !m_resistors.empty(); ++i) {
        // The channel pin goes first through deletePin. Popping the other two lists then frees the
        // resistor and the inner pin.
        deletePin(m_channelPins.back());
        m_channelPins.pop_back();
        m_resistors.pop_back();
        m_innerPins.pop_back();
    }
    m_pins.resize(m_resistors.size());
}

void MuxAnalog::stamp()
{
    // Each run starts on channel 0 and enabled, whatever the controls read. The first voltChanged
    // corrects this.
    m_selected = 0;
    m_enabled = true;
    const double connected = m_admit.load();
    eNode* input = m_inputPin->getNode();
    for (std::size_t i = 0; i < m_resistors.size(); ++i) {
        // All the channels share the common pin's node through their inner pins.
        m_innerPins[i]->setNode(input);
        m_resistors[i]->setAdmit(i == 0 ? connected : kOpenAdmit);
    }
    // Control changes are read once a step has settled; the channel
    // resistors stamp themselves after this (they were built later).
    for (Pin* pin : m_addrPins)
        pin->watchNode(this, true);
    m_enablePin->watchNode(this, true);
}

void MuxAnalog::voltChanged()
{
    const bool wasEnabled = m_enabled;
    // The enable is active low: a voltage below 2.5 V enables the multiplexer.
    m_enabled = m_enablePin->getVolt() < kThreshold;
    int address = 0;
    // The address is binary, with pinAddr0 as the lowest bit. For example, with pins 0 and 2 high
    // the address is 1 + 4 = 5.
    for (std::size_t i = 0; i < m_addrPins.size(); ++i) {
        if (m_addrPins[i]->getVolt() > kThreshold)
            address += 1 << i;
    }
    if (m_enabled != wasEnabled || address != m_selected) {
        if (Simulator* sim = Simulator::self())
            sim->addEvent(kSwitchDelay, this);
    }
    // The selection is stored at once, so runEvent always switches to the latest one, even when
    // several events are queued.
    m_selected = address;
}

void MuxAnalog::runEvent()
{
    const double connected = m_admit.load();
    for (std::size_t i = 0; i < m_resistors.size(); ++i) {
        eResistor& channel = *m_resistors[i];
        // Only a channel whose state changes is stamped again.
        const bool selected = m_enabled && static_cast<int>(i) == m_selected;
        // With channel 2 selected and then 5, runEvent closes channel 5 and opens channel 2, and
        // it leaves every other channel alone.
        if (selected && channel.getAdmit() == kOpenAdmit)
            channel.setAdmit(connected);
        else if (!selected && channel.getAdmit() != kOpenAdmit)
            channel.setAdmit(kOpenAdmit);
    }
}

void MuxAnalog::updateStep()
{
    // takeChanged clears the flag. The controls are then read as if their nodes had changed, which
    // may queue the switch event.
    if (eElement::takeChanged())
        voltChanged();
}

void MuxAnalog::remove()
{
    m_inputPin->removeConnector();
    m_enablePin->removeConnector();
    for (Pin* pin : m_addrPins)
        pin->removeConnector();
    removeChannels(m_channels);
    // removeChannels does not reset the channel count, so it is set to 0 here.
    m_channels = 0;
    removeAddrPins(m_addrBits);
    Component::remove();
    // The general pin table is empty, so the base does not ask the circuit
    // to take the component out; its pins are gone, so it must go.
    if (Circuit* circuit = getCircuit())
        circuit->setPinsChanged(true);
}

ITEM_CLASS(MuxAnalog, "MuxAnalog")
