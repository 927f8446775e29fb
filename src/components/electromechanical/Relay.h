#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/electromechanical/MechContact.h"

class ItemDescriptor;
class RelayCoil;

// A contact grid worked by a coil: an inductor "<id>-inductor" (0.1 H,
// 100 Ohm) owned by the relay, whose two pins are the relay's pins 0 and 1.
// Whenever a coil node's voltage changes the relay reads the coil current
// and switches with hysteresis: closed once its magnitude is above "IOn",
// open again once it is at "IOff" or below. Contact pins start at "-pinP2".
//
// Circuit texts cannot create a relay (the item registry does not list
// it); it stands ready for a registry entry.
//
// Threads: the coil evaluation and its re-stamps run on the step thread;
// "IOn" and "IOff" are written by the host and read there (atomics).
class Relay : public MechContact
{
public:
    Relay(std::string type, std::string id);
    ~Relay() override;

    // Clears the coil state.
    void initialize() override;
    // Binds the contacts, then watches the nodes of both coil pins.
    void stamp() override;
    // The coil evaluation.
    void voltChanged() override;
    // Deletes the contacts, then the coil.
    void remove() override;

    double getIOn() const { return m_iOn.load(); }
    // Values of 0 or below are ignored.
    void setIOn(double amperes);
    double getIOff() const { return m_iOff.load(); }
    void setIOff(double amperes) { m_iOff = amperes; }

    // The coil's present current (A); 0 once the coil is gone.
    double getCoilCurrent() const;
    // The coil (none after removal).
    Component* getCoil() const;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    void deleteCoil();

    std::unique_ptr<RelayCoil> m_coil;
    std::atomic<double> m_iOn{0.02};
    std::atomic<double> m_iOff{0.01};
    // The state the coil last demanded (step thread; cleared at start and
    // stop).
    bool m_coilState = false;
};
