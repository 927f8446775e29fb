#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eReactive.h"

class eNode;

// Shared base of the capacitor and inductor components: a two-pin component
// that is at once a companion-model element. The element sits between the
// left pin and an inner mid node; an inner series resistor joins the mid
// node to the right pin, so every part has a resistance of its own:
//
//     left pin --[companion G || I]-- mid node --[series R]-- right pin
//
// The subclasses supply the companion model (getStepRes, getStepCurrent)
// from the applied value: the property value, or a value a linking
// component pushed.
//
// Threads: setValue, setResistance and setLinkedValue from the host thread
// (loading or a host update); a linking component may also push a value from
// the step. A value change only stores the applied value and raises the
// element's `changed`; the step's updateStep re-stamps the companion at the
// start of the next window. setResistance re-stamps at once inside a pause.
class Reactive : public Comp2Pin, public eReactive
{
public:
    Reactive(std::string type, std::string id);
    ~Reactive() override;

    // Stores the property value and applies it.
    void setValue(double value);
    double getValue() const { return m_value.load(); }
    // Resistance of the series resistor (ohms), re-stamped at once.
    void setResistance(double resistance);
    double getResistance() { return m_resistor->getRes(); }

    // A pushed value is read as thousandths of the property value; the
    // property itself keeps its value.
    void setLinkedValue(double value, int index) override;
    // Applies a pending value change: re-reads the step and re-stamps the
    // companion admittance.
    void updateStep() override;

    // Clears the overload flags and makes the run's mid node.
    void initialize() override;
    // Puts the inner pins on the mid node; stamps the companion only when
    // both component pins are on nodes.
    void stamp() override;

    eNode* getMidNode() const { return m_midNode; }
    eResistor* getSeriesResistor() const { return m_resistor.get(); }

protected:
    // The value the companion model uses: written by the host (or a linking
    // component) before `changed` is raised, read by the step after.
    double getAppliedValue() const { return m_applied.load(); }

private:
    // Stores a (possibly scaled) value for the companion model and asks the
    // next window to re-stamp.
    void applyValue(double value);

    // Not owned: the node joins the Simulator's node list, which deletes it.
    eNode* m_midNode = nullptr;
    std::unique_ptr<eResistor> m_resistor;
    std::atomic<double> m_value{0};    // the property value
    std::atomic<double> m_applied{0};  // the value the companion uses
};
