#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/LinkedComponent.h"
#include "kernel/ePin.h"
#include "kernel/eResistor.h"

class ItemDescriptor;
class Pin;

// A two-phase stepper motor with centre-tapped coils A and B. Pins
// "<id>-PinA1", "-PinA2", "-PinCo", "-PinB1", "-PinB2"; each half coil is a
// resistor ("Resistance", 100 Ohm) from its phase pin to the common pin,
// which joins the coils only when it is wired (unipolar); "Bipolar" takes
// the common pin's wire away.
//
// The rotor follows the coil voltages in half steps (HalfStep: A- = 0,
// A-B- = 1, B- = 2, A+B- = 3, A+ = 4, A+B+ = 5, B+ = 6, A-B+ = 7; a phase is
// on when its two halves differ by more than 1 V), always the shorter way
// round; with both phases off it settles on an even half step. A move of
// exactly half the table goes up when the target's number is the higher and
// down otherwise, A-B+ counting as -1 (so from A+B- it goes down): kept on
// purpose. The position, in 1/16 degree (5760 a turn), moves 2880 / "Steps"
// a half step and lies in 0 ... 5760; it is kept from one run to the next.
// Once per step window the components named in "Link" get
// (5760 - position) x 1000 / 5760.
//
// Threads: the rotor and the linked values run on the step thread. A new
// "Resistance" is handed to the coils at the next window (atomic and the
// element's changed flag); "Steps" resets the rotor with the run paused;
// "Bipolar" takes the wire away at once (the running nodes stay until the
// next start).
class Stepper : public LinkedComponent, public eElement
{
public:
    static constexpr int kTurn = 5760;  // 1/16 degree
    static constexpr int kMaxSteps = 2880;

    // The rotor's half steps, named by the phases that hold it there.
    enum class HalfStep { AMinus, AMinusBMinus, BMinus, APlusBMinus, APlus, APlusBPlus, BPlus, AMinusBPlus };

    Stepper(std::string type, std::string id);
    ~Stepper() override;

    // Puts the coils' common ends on the common node, watches the pins.
    void stamp() override;
    // Moves the rotor to the half step the coils select.
    void voltChanged() override;
    // Hands the position on, then a new resistance to the coils.
    void updateStep() override;

    bool isBipolar() const { return m_bipolar.load(); }
    void setBipolar(bool bipolar);
    int getSteps() const { return m_steps; }
    // A multiple of 4 near the value (up when it grows), at least 4; above
    // 2880 refused. Resets the rotor to half step 4 at position 0.
    bool setSteps(int steps);
    double getResistance() const { return m_resistance.load(); }
    // At least 1e-12; a value that is not finite is refused.
    bool setResistance(double ohms);

    // Step thread (or while no step runs).
    int getPosition() const { return m_position; }
    HalfStep getState() const { return m_state; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Written by the host with the run paused, read by the step.
    int m_steps = 32;
    int m_halfStep = 90;
    int m_position = 0;
    HalfStep m_state = HalfStep::APlus;

    std::atomic<double> m_resistance{100};
    std::atomic<bool> m_bipolar{false};

    eResistor m_coilA1;
    eResistor m_coilA2;
    eResistor m_coilB1;
    eResistor m_coilB2;
    Pin* m_pinA1;
    Pin* m_pinA2;
    Pin* m_pinCo;
    Pin* m_pinB1;
    Pin* m_pinB2;
    ePin m_ePinA1Co;
    ePin m_ePinA2Co;
    ePin m_ePinB1Co;
    ePin m_ePinB2Co;
};
