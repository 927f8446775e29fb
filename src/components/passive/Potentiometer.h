#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Dialed.h"
#include "kernel/eElement.h"
#include "kernel/ePin.h"
#include "kernel/eResistor.h"

class ItemDescriptor;
class Pin;
class eNode;

// A three-terminal resistor with a wiper: a total resistance between the
// ends A ("-PinA") and B ("-PinB"), split at the wiper M ("-PinM") into two
// inner resistors, "-resA" from A to the wiper and "-resB" from the wiper
// to B. The host moves the wiper by setting the resistance from A to it
// ("Value_Ohm"). Neither inner resistor gets less than 1e-6 ohm, and a
// wiper at A leaves 0.001 ohm there.
//
// The inner resistors meet on the wiper's node; with the wiper unwired, on
// a node "<id>-mideNode" that each run's start makes (the Simulator's node
// list owns and deletes it).
//
// Threads: the setters run on the host thread and apply at once while no
// run goes on; during a run the next window applies them. Total and wiper
// position are atomics stored before `valueChanged` is raised.
class Potentiometer : public Dialed, public eElement
{
public:
    Potentiometer(std::string type, std::string id);
    ~Potentiometer() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getResistance() const { return m_resistance.load(); }
    // The total; values below 1e-12 count as 1e-12. The wiper keeps its
    // value in ohms (clamped to the new total), not its position.
    void setResistance(double ohms);
    double getValue() const { return m_resistance.load() * m_wiperPos.load() / 1000; }
    // The resistance from A to the wiper, between 1e-12 and the total.
    void setValue(double ohms);

    // Index 0 (what the linking parts send) changes nothing; other indexes
    // set the total.
    void setLinkedValue(double value, int index) override;
    // Splits the total at the wiper when a change is pending.
    void updateStep() override;
    // Puts the wiper and the inner pins on the run's middle node.
    void initialize() override;

    eResistor& resA() { return m_resA; }
    eResistor& resB() { return m_resB; }
    eNode* midNode() const { return m_midNode; }

private:
    // Stores the wiper position of `value` and applies it.
    void moveWiper(double value);

    std::atomic<double> m_resistance{1000};
    double m_value = 0;  // ohms from A to the wiper (host thread)
    Pin* m_pinA;
    Pin* m_pinM;
    Pin* m_pinB;
    ePin m_ePinA;
    ePin m_ePinB;
    eResistor m_resA;
    eResistor m_resB;
    std::atomic<double> m_wiperPos{0};  // thousandths of the total
    // Not owned: the wiper's circuit node, or the run's own middle node.
    eNode* m_midNode = nullptr;
};
