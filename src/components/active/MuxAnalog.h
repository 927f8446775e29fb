#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class ItemDescriptor;
class Pin;
class ePin;
class eResistor;

// The analog multiplexer: a common pin "<id>-PinInput", an active-low
// enable "<id>-PinEnable", "Address_Bits" address pins "<id>-pinAddr<i>"
// and 2^bits channel pins "<id>-pin<i>". Channel i is an inner resistor
// "<id>-resistor<i>" from an inner pin "<id>-resistor<i>-pinL" (on the
// common pin's node) to its channel pin: the selected channel conducts with
// the admittance 1 / "Impedance", every other one with 1e-9 S.
//
// The controls are read against 2.5 V whenever their nodes change (an
// unwired pin reads 0 V); a new selection reaches the channels through an
// event 10 ns later. The component's general pin table stays empty: every
// pin lives in the lists below (and in the circuit's pin maps).
//
// Threads: "Impedance" is stored as an atomic and raises the element's
// `changed`; the new admittance reaches the next channel that connects.
// "Address_Bits" stops a run (running or paused) before it rebuilds pins
// and channels on the host thread.
class MuxAnalog : public Component, public eElement
{
public:
    // Every channel is built at once (a pin, an inner pin and a resistor):
    // more address bits are refused.
    static constexpr int kMaxAddrBits = 16;

    MuxAnalog(std::string type, std::string id);
    ~MuxAnalog() override;

    // Selects channel 0, enables, and watches the control pins' nodes.
    void stamp() override;
    // Reads the controls; a changed selection queues the event.
    void voltChanged() override;
    // Switches the channels to the selection.
    void runEvent() override;
    void updateStep() override;
    // Deletes the channels and the address pins, disconnects the input and
    // enable pins, and has the circuit take the component out.
    void remove() override;

    int getAddrBits() const { return m_addrBits; }
    // The present count changes nothing; 0 or less gives 1; above
    // kMaxAddrBits is refused (false, one log line).
    bool setAddrBits(int bits);
    double getImpedance() const { return 1 / m_admit.load(); }
    // Above 0; 0, negative and non-finite impedances are refused.
    bool setImpedance(double ohms);

    // The rebuild: n address bits (0 or less gives 1) and 2^n channels.
    void setupAddress(int bits);
    void addAddrPins(int count);
    // Deletes the last `count` address pins with their wires.
    void removeAddrPins(int count);
    void addChannels(int count);
    // Deletes the last `count` channels; the channel count is the caller's.
    void removeChannels(int count);

    int getChannels() const { return m_channels; }
    int getSelected() const { return m_selected; }
    Pin* getInputPin() const { return m_inputPin; }
    Pin* getEnablePin() const { return m_enablePin; }
    const std::vector<Pin*>& getAddrPins() const { return m_addrPins; }
    const std::vector<Pin*>& getChannelPins() const { return m_channelPins; }
    eResistor* getChannelResistor(int channel) const;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    Pin* m_inputPin;
    Pin* m_enablePin;
    std::vector<Pin*> m_addrPins;
    std::vector<Pin*> m_channelPins;
    std::vector<std::unique_ptr<eResistor>> m_resistors;
    std::vector<std::unique_ptr<ePin>> m_innerPins;

    int m_addrBits = 0;
    int m_channels = 0;
    // Step thread (or host while no step runs).
    int m_selected = 0;
    bool m_enabled = true;
    // Host-set, read by the step: the admittance of a connected channel.
    std::atomic<double> m_admit{1000};
};
