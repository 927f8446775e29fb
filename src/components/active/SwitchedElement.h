#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class eDiode;
class eNode;
class eResistor;

// The switched-element pattern shared by the diac, the thyristor and the
// triac: a component that is also an element, with a network of inner
// junction diodes and resistors between its pins and a private mid node,
// and a switching rule that re-stamps one of the resistors.
//
// Its own element part is built before the inner elements, so the
// Simulator initialises and stamps it first: initialize makes the run's mid
// node "<id>-mideNode" (owned by the Simulator's node list), and stamp
// binds the inner element pins to the pins' nodes and the mid node before
// the inner elements stamp themselves. The rule runs in voltChanged, as a
// non-linear element of the pins' nodes.
//
// Threads: the setters run on the host thread; they store an atomic and
// raise the element's `changed`. The update at the start of the next step
// window takes the flag (an update arriving while it applies the previous
// one is applied at the window after), re-applies what the device
// re-applies and evaluates the rule. Every start begins off.
class SwitchedElement : public Component, public eElement
{
public:
    ~SwitchedElement() override;

    // Makes the run's mid node.
    void initialize() override;
    // A changed setting: re-apply, then one evaluation of the rule.
    void updateStep() override;

    bool isOn() const { return m_on; }
    eNode* getMidNode() const { return m_midNode; }

protected:
    // The component part with `pins` pins ("<id>-lPin" 0, "<id>-rPin" 1,
    // "<id>-gPin" 2), the element part with `elementPins` inner element
    // pins; joins the update list.
    SwitchedElement(std::string type, std::string id, int pins, int elementPins);

    // Inner elements, in the order of the device's table: "<id><suffix>"
    // on the given pins (diodes on the "Diode Default" model).
    eDiode* addDiode(const char* suffix, ePin* anode, ePin* cathode);
    eResistor* addResistor(const char* suffix, ePin* pin0, ePin* pin1);
    // The diac's network, which the triac shares: "-dio1" and "-dio2" in
    // anti-parallel between "-lPin" (element pins 0 and 3) and the mid node
    // (element pins 1 and 2), then the switched resistor "-resistor" from
    // the mid node (element pin 4) to "-rPin". Returns the resistor.
    eResistor* addAntiParallelNetwork();
    // Binds that network's element pins to the nodes of this run.
    void bindAntiParallelNetwork();

    // The node of component pin n (none for an unwired pin).
    eNode* pinNode(int n) const;
    // The voltage of component pin n.
    double pinVolt(int n) const;
    // Registers the element as non-linear on the node of every wired pin.
    void watchPins();
    // Stores a setting and raises the element's `changed`.
    void store(std::atomic<double>& setting, double value);
    // Asks the settle loop for another pass.
    static void clearConverged();

    // What the update re-applies before the rule; nothing by default.
    virtual void reapply() {}

    // Step thread (or host while no step runs): set false by every stamp.
    bool m_on = false;
    // Not owned: the Simulator's node list owns it.
    eNode* m_midNode = nullptr;

private:
    std::vector<std::unique_ptr<eElement>> m_inner;
};

// The gated devices (the thyristor and the triac): a gate resistor from
// "<id>-gPin" to "<id>-rPin" of "GateRes", and the trigger and holding
// currents of their rules.
class GatedSwitch : public SwitchedElement
{
public:
    double getGateRes() const { return m_gateRes.load(); }
    void setGateRes(double ohms) { store(m_gateRes, ohms); }
    double getTrigCurr() const { return m_trigCurr.load(); }
    void setTrigCurr(double amperes) { store(m_trigCurr, amperes); }
    double getHoldCurr() const { return m_holdCurr.load(); }
    void setHoldCurr(double amperes) { store(m_holdCurr, amperes); }

    eResistor* getGateResistor() const { return m_gateResistor; }

protected:
    // Three pins, `elementPins` inner element pins.
    GatedSwitch(std::string type, std::string id, int elementPins);

    // The gate resistor "<id><suffix>", from the gate pin to the inner
    // element pin that stamp binds to the node of "-rPin"; then the
    // group "Main" of the three settings.
    void addGate(const char* suffix, int elementPin);
    // Binds the gate resistor's inner pin and gives it "GateRes".
    void stampGate();

    eResistor* m_gateResistor = nullptr;
    std::atomic<double> m_gateRes{100};
    std::atomic<double> m_trigCurr{0.01};
    std::atomic<double> m_holdCurr{0.0082};

private:
    int m_gateElementPin = 0;
};
