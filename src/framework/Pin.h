#pragma once

#include <string>
#include <vector>

#include "kernel/Updatable.h"
#include "kernel/ePin.h"

class Circuit;
class Component;
class Connector;

// One terminal of a component in the circuit graph: an ePin that knows its
// component, the wire attached to it and the pin at the other end.
//
// A pin enters its circuit's pin maps when built and leaves them when
// destroyed. It belongs to the component that built it (see Component).
// No locks: pins are built, wired and bound to nodes on the host thread
// while no step runs.
class Pin : public ePin, public Updatable
{
public:
    Pin(const std::string& id, int index, Component* component);
    ~Pin() override;

    // The pin itself (the kernel's ePin has no notion of it).
    Pin* asPin() { return this; }
    // Recomputes the pin state (digital pins).
    virtual void updateState() {}
    void updateStep() override { updateState(); }

    // --- The node builder's view ---
    ePin* getFarPin() const override { return m_farPin; }
    bool isBusPin() const override { return m_isBus; }
    // Binds this pin and the far pin to the node; tells the far component.
    void registerEnode(eNode* node, int n) override;
    // Binds this pin to the node; tells its own component.
    void assignEnode(eNode* node, int n) override;
    // Removes the wire from the circuit (both ends let go of it), then
    // clears this pin's wire fields in any case.
    void removeConnector() override;
    // Re-keys the circuit's pin maps, then renames.
    void setId(const std::string& id) override;

    // --- Wiring, used by Connector ---
    void setConnector(Connector* connector);
    Connector* getConnector() const { return m_connector; }
    // The wire let go of this pin: clear the wire fields and leave the
    // component's owned-pin list.
    void connectorRemoved();
    void setFarPin(Pin* pin);
    Pin* getPinFar() const { return m_farPin; }
    // Sets `isBus`; a change spreads to the wire and the far pin and is
    // reported to the component (pinMessage with kPinBecameBus).
    void setIsBus(bool bus);
    // No pin is ever found plugged into another.
    Pin* findConnectedPin(int) { return nullptr; }

    void setUnused(bool unused) { m_unused = unused; }
    bool isUnused() const { return m_unused; }
    // True also puts the pin on the Simulator's update list.
    void setTracked(bool tracked);
    bool isTracked() const { return m_tracked; }

    Component* getComponent() const { return m_component; }
    int getPinState() const { return m_pinState; }
    bool isBusy() const { return m_busy; }

protected:
    int m_pinState = 0;

private:
    friend class Connector;

    Circuit* m_circuit;
    bool m_busy = false;
    bool m_isBus = false;
    bool m_unused = false;
    bool m_tracked = false;
    Connector* m_connector = nullptr;
    Component* m_component;
    Pin* m_farPin = nullptr;
    // Pins whose far pin is this one, and wires that know this pin, so
    // nothing is left pointing at a pin that is gone.
    std::vector<Pin*> m_nearPins;
    std::vector<Connector*> m_knownWires;
};
