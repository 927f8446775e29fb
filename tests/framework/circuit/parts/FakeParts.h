#pragma once

// A small family of stand-in components, registered under real item types,
// that exercise the framework the way the component families do: a
// resistor and sources that make a solvable circuit, a push button, a
// switch, a driving component, a dial, a probe, a subcircuit with main
// components, a part with legacy-named properties, and parts that fail.
// Each registers itself (FakeParts.cpp) with a descriptor whose construct
// function builds it.

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/Dialed.h"
#include "framework/IoPin.h"
#include "framework/LinkedComponent.h"
#include "framework/SubcircuitItem.h"
#include "kernel/eResistor.h"

// "Resistor": a two-pin resistor; "Resistance" re-stamps under a pause.
class FakeResistor : public Comp2Pin, public eResistor
{
public:
    FakeResistor(std::string type, std::string id);

    double getResistance() { return getRes(); }
    void setResistance(double ohms) { setResSafe(ohms); }
};

// "Fixed Voltage" and "Ground": one source pin whose level the update step
// applies when `changed` is raised.
class FakeSource : public Component
{
public:
    FakeSource(std::string type, std::string id);

    void updateStep() override;
    double getVoltage() const { return m_voltage; }
    void setVoltage(double volts)
    {
        if (onSet)
            onSet();
        m_voltage = volts;
    }
    IoPin* outPin() const { return m_out; }

    std::atomic<int> applied{0};
    // Called by the setter before it stores the value: shows what a step
    // would find while a host update is applied.
    std::function<void()> onSet;

private:
    std::atomic<double> m_voltage{5.0};
    IoPin* m_out;
};

// "Push": a button that takes "Up" and "Down".
class FakePush : public Component
{
public:
    FakePush(std::string type, std::string id);
    bool setButtonState(const std::string& state) override
    {
        states.push_back(state);
        return true;
    }
    std::vector<std::string> states;
};

// "Switch": counts its toggles.
class FakeSwitch : public Component
{
public:
    FakeSwitch(std::string type, std::string id);
    bool toggle() override
    {
        ++toggles;
        return true;
    }
    int toggles = 0;
};

// "Diode": a driving component.
class FakeDriver : public LinkedComponent
{
public:
    FakeDriver(std::string type, std::string id);
};

// "Potentiometer": a dial whose update step counts recomputations.
class FakeDial : public Dialed
{
public:
    FakeDial(std::string type, std::string id);

    void updateStep() override;
    double getValue() const { return m_value; }
    void setValue(double value)
    {
        m_value = value;
        dialChanged();
    }
    std::atomic<int> recomputed{0};

private:
    std::atomic<double> m_value{0};
};

// "Probe": no pins; shares the id of the part it measures. Counts the
// probes of its load in the load's cache.
class FakeProbe : public Component
{
public:
    FakeProbe(std::string type, std::string id);
    std::string getVoltMes() const { return m_voltMes; }
    void setVoltMes(std::string text) { m_voltMes = std::move(text); }

    // 1 for the first probe its load built, 2 for the next ...; 0 when it
    // was built outside a load.
    int placeInLoad = 0;

private:
    std::string m_voltMes;
};

// "And Gate": current property names that older texts spelled differently,
// a label, and a digital input pin.
class FakeGate : public Component
{
public:
    FakeGate(std::string type, std::string id);

    int getTpd() const { return tpd; }
    void setTpd(int ps) { tpd = ps; }
    double getVoltage() const { return voltage; }
    void setVoltage(double v) { voltage = v; }
    bool getShowVal() const { return showVal; }
    void setShowVal(bool show) { showVal = show; }
    std::string getLabel() const { return label; }
    void setLabel(std::string text) { label = std::move(text); }
    // Two properties named "Dup" in two groups: the loader sets the first.
    double getDup1() const { return dup1; }
    void setDup1(double v) { dup1 = v; }
    double getDup2() const { return dup2; }
    void setDup2(double v) { dup2 = v; }

    int tpd = 0;
    double voltage = 0;
    bool showVal = false;
    std::string label;
    double dup1 = 0;
    double dup2 = 0;
};

// "Battery": its "Volt" setter throws for the text "boom".
class FakeThrowing : public Component
{
public:
    FakeThrowing(std::string type, std::string id);
    std::string getVolt() const { return m_volt; }
    void setVolt(std::string text);

private:
    std::string m_volt;
};

// "Rail": its construction fails for an id containing "Bad" (by throwing)
// or "None" (by giving no component).
class FakeFailing : public Comp2Pin
{
public:
    FakeFailing(std::string type, std::string id);
    static Component* construct(std::string type, std::string id);
};

// "Subcircuit": main components by id, a kind ("Kind"), and a record of its
// board attachment.
class FakeSubcircuit : public Component, public SubcircuitItem
{
public:
    FakeSubcircuit(std::string type, std::string id);
    ~FakeSubcircuit() override;

    Component* getMainComp(const std::string& id) override;
    int getSubcKind() const override { return m_kind; }
    void connectBoard() override;

    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

    std::map<std::string, FakeGate*> mainComps;
    int boardConnections = 0;

private:
    int m_kind = 0;
};

// The order in which fake subcircuits attached to their board.
std::vector<std::string>& board_attachments();
