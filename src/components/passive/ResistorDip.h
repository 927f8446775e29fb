#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"
#include "kernel/eNode.h"

class ItemDescriptor;
class Pin;
class eResistor;

// A row of equal, independent resistors, as in a resistor array package:
// resistor i is "<id>-resistor<i>" between its pins "<id>-resistor<i>-ePin<2i>"
// (A) and "-ePin<2i+1>" (B). "Size" builds or removes resistors and pins (at
// most 256). In pull-up mode every pin B leaves its wire for good and is
// tied to the pull-up voltage instead, so each pin A is pulled up through
// its resistor.
//
// The pull-up voltage lives on one node shared by every array of the
// program. The node has no id, so no run numbers it or gives it a row of
// the matrix: for the matrix a pulled-up resistor is its admittance from
// pin A to the reference plus the current pull-up voltage / R into pin A's
// node.
//
// Threads: "Size" and "PullUp" change pins and elements, so during a run
// they stop it first. "Resistance" reaches the resistors (and the pull-up
// currents, from the voltage stamped at the run's start) at the next
// window; "PuVolt" at the next start.
class ResistorDip : public Component, public eElement
{
public:
    // The most resistors an array may have.
    static constexpr int kMaxSize = 256;

    ResistorDip(std::string type, std::string id);
    ~ResistorDip() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    double getResistance() const { return m_resistance.load(); }
    // Values below 1e-12 ohm count as 1e-12.
    void setResistance(double ohms);
    int getSize() const { return m_size; }
    // 0 or below, or the present size, changes nothing; above kMaxSize is
    // refused (false, one log line).
    bool setSize(int size);
    bool isPullUp() const { return m_pullUp.load(); }
    void setPullUp(bool on);
    double getPuVolt() const { return m_puVolt.load(); }
    void setPuVolt(double volts) { m_puVolt = volts; }

    void addResistors(int count);
    void removeResistors(int count);

    // Deletes every resistor and pin before the component goes.
    void remove() override;
    // Clears the shared pull-up node before any array stamps it.
    void initialize() override;
    // Pull-up mode: moves every pin B onto the pull-up node and stamps the
    // pull-up currents.
    void stamp() override;
    // Gives every resistor the present resistance.
    void updateStep() override;

    eResistor* resistor(int i) const { return m_resistors.at(static_cast<std::size_t>(i)).get(); }
    Pin* pin(int i) const { return m_pins.at(static_cast<std::size_t>(i)); }

    // Shared by all arrays of the program; in no Simulator's node list.
    static eNode pullUpNode;

private:
    // Pull-up current of one resistor into its pin A's node.
    void stampPullUp(int i, double ohms);

    std::atomic<double> m_resistance{100};
    int m_size = 0;
    std::atomic<bool> m_pullUp{false};
    std::atomic<double> m_puVolt{5.0};
    // The pull-up voltage of the running (or last) run: written by the stamp
    // while no step runs, read by the step.
    double m_stampedPuVolt = 5.0;
    std::vector<Pin*> m_pins;  // 2i: pin A of resistor i, 2i + 1: its pin B
    std::vector<std::unique_ptr<eResistor>> m_resistors;
};
