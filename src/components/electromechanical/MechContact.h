#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class comProperty;
class ePin;
class eResistor;

// Base of every component made of mechanical contacts: a grid of poles by
// throws. Each pole has one common pin; each throw of a pole is one contact,
// an eResistor between the pole's node (through an inner terminal) and the
// throw's own pin, closed at 1000 S or open at 0 S. One contact state
// decides which throws are closed: true closes the first throw of every
// pole, false the second (a single-throw pole is then open).
//
// Layout, with E reserved leading element pins (a subclass's own, set
// before the first rebuild) and R = E / 2 reserved leading pin-table
// entries:
//   pin table:    R reserved pins, then per pole i the pole pin
//                 "<id>-pinP<k>" at k = R + i x (throws + 1) and its throw
//                 pins "<id>-switch<n>pinN" at k + 1 + j;
//   element pins: E empty entries, then per contact n = i x throws + j the
//                 inner terminal "<id>-switch<n>pinP" and the throw pin.
// The component's own element is built before any contact, so its stamp
// (which binds the inner terminals to the pole nodes) runs before theirs.
//
// Threads: pins and contacts are rebuilt on the host thread, always with
// the run stopped first. Contact admittances are written on the step thread
// (start stamp, per-window update, coil evaluation) or on the host thread
// with the run paused ("Checked"). The contact state is atomic: the host
// writes it, the step reads it.
class MechContact : public Component, public eElement
{
public:
    // A pole count above this is refused: every pole is pins and elements.
    static constexpr int kMaxPoles = 64;
    static constexpr double kClosedAdmit = 1000;
    static constexpr double kOpenAdmit = 0;

    MechContact(std::string type, std::string id);
    ~MechContact() override;

    // Rebuilds pins and contacts for `poles` x `throws`, stopping a run
    // first. Every contact pin is made anew under its old id, so wires on
    // them go; the reserved pins keep theirs. The state is applied by the
    // next stamp.
    void setupSwitches(int poles, int throws);
    // An alternative layout nothing uses: one contact "res0" on the first
    // two pins of the pin table.
    void setupSingleContact();

    virtual int getPoles() const { return m_poles; }
    // Below 1 gives 1; above kMaxPoles is refused (false, one log line).
    // The present number changes nothing.
    virtual bool setPoles(int poles);
    virtual bool isDt() const { return m_throws > 1; }
    virtual void setDt(bool dt);
    virtual bool isChecked() const { return m_state.load(); }
    // Stores the state and re-stamps the contacts at once, with a running
    // simulation paused around it.
    virtual void setChecked(bool checked);
    // Binds the inner terminals to their pole nodes and applies the state.
    void stamp() override;
    // Stores the state, raises the element's changed flag and writes every
    // contact's admittance.
    virtual void setSwitch(bool closed);

    // Clears the element's changed flag.
    void updateStep() override;
    // Deletes the contact elements, then the base hook.
    void remove() override;

    // The contact elements, contact n = pole x throws + throw; null once
    // removed.
    const std::vector<eResistor*>& getContacts() const { return m_contacts; }
    int getThrows() const { return m_throws; }

protected:
    // "DT", "Checked" and "Poles", bound to this contact grid, for the
    // subclasses' "Main" groups.
    std::vector<comProperty*> contactProperties();
    // Writes the admittances of `closed` into every contact (nothing
    // without poles). The per-window update of host-operated contacts ends
    // here too.
    virtual void applyContacts(bool closed);
    // Deletes every contact element and inner terminal.
    void deleteContacts();
    // Deletes the contact elements only (their entries become null).
    void deleteContactElements();

    // Leading element pins that are not contacts (E); R = E / 2 leading
    // pin-table entries are never touched by the contact code.
    int m_reservedEpins = 0;
    std::atomic<bool> m_state{false};

private:
    int reservedPins() const { return m_reservedEpins / 2; }

    int m_poles = 0;
    int m_throws = 0;
    std::vector<eResistor*> m_contacts;
    std::vector<std::unique_ptr<ePin>> m_innerPins;
};
