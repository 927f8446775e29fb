/*
 * Builds and switches the grid of poles by throws. setupSwitches tears down the old pins, contact
 * elements and inner terminals, then builds new ones. stamp binds each inner terminal to its
 * pole's node, then applies the stored state through setSwitch and applyContacts. The Poles and DT
 * setters rebuild only when the count they set changes. "Checked" writes the state with the run
 * paused. remove deletes only the contact elements, and the destructor deletes what is left.
 */
#include "components/electromechanical/MechContact.h"

#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "kernel/eResistor.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

MechContact::MechContact(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    joinUpdateList();
}

MechContact::~MechContact()
{
    // The circuit runs remove() first; a component dropped without it
    // still leaves nothing behind.
    deleteContacts();
}

void MechContact::deleteContactElements()
{
    // Taking each entry by reference lets it be set to null, so applyContacts skips a contact once
    // it is deleted.
    for (eResistor*& contact : m_contacts) {
        delete contact;
        contact = nullptr;
    }
}

void MechContact::deleteContacts()
{
    deleteContactElements();
    // The element-pin entries of the inner terminals go with them.
    for (const auto& inner : m_innerPins) {
        // The inner terminals are owned by m_innerPins, so their entries in m_pins are set to null
        // before clear() frees them, or those entries would point at freed terminals.
        for (ePin*& entry : m_pins) {
            if (entry == inner.get())
                entry = nullptr;
        }
    }
    m_innerPins.clear();
}

void MechContact::setupSwitches(int poles, int throws)
{
    Simulator::stopCurrentRun();

    deleteContacts();
    // The first R pins, such as the relay's two coil pins, are never deleted here.
    const int reserved = reservedPins();
    for (std::size_t k = static_cast<std::size_t>(reserved); k < m_pin.size(); ++k) {
        deletePin(m_pin[k]);
        m_pin[k] = nullptr;
    }

    m_poles = poles;
    m_throws = throws;
    // Example: 2 poles by 2 throws with R = 0 gives 4 contacts, a pin table of 0 + 2 + 4 = 6 and 0
    // + 8 element-pin entries.
    const std::size_t contacts = static_cast<std::size_t>(poles) * static_cast<std::size_t>(throws);
    m_contacts.assign(contacts, nullptr);
    m_pin.resize(static_cast<std::size_t>(reserved + poles) + contacts, nullptr);
    m_pins.assign(static_cast<std::size_t>(m_reservedEpins) + 2 * contacts, nullptr);

    const std::string id = Component::getId();
    for (int i = 0; i < poles; ++i) {
        // Example: with R = 0 and 2 throws, pole 0 sits at pin 0 with its throws at 1 and 2, and
        // pole 1 sits at pin 3 with its throws at 4 and 5.
        const int k = reserved + i * (throws + 1);
        m_pin[static_cast<std::size_t>(k)] = new Pin(id + "-pinP" + std::to_string(k), 0, this);
        for (int j = 0; j < throws; ++j) {
            const int n = i * throws + j;
            auto* contact = new eResistor(id + "-switch" + std::to_string(n));
            m_contacts[static_cast<std::size_t>(n)] = contact;
            // The inner terminal is a bare element pin with no wire; only stamp joins it to the
            // pole's node.
            m_innerPins.push_back(std::make_unique<ePin>(contact->getId() + "pinP", 1));
            ePin* inner = m_innerPins.back().get();
            Pin* terminal = new Pin(contact->getId() + "pinN", 1, this);
            m_pin[static_cast<std::size_t>(k + 1 + j)] = terminal;
            m_pins[static_cast<std::size_t>(m_reservedEpins + 2 * n)] = inner;
            m_pins[static_cast<std::size_t>(m_reservedEpins + 2 * n + 1)] = terminal;
            contact->setEpin(0, inner);
            contact->setEpin(1, terminal);
        }
    }
}

void MechContact::setupSingleContact()
{
    deleteContacts();
    // This replaces all the element pins with just two, reserved ones included. With fewer than
    // two pins in the table, the contact stays unconnected.
    m_pins.assign(2, nullptr);
    auto* contact = new eResistor("res0");
    if (m_pin.size() >= 2) {
        for (int i = 0; i < 2; ++i) {
            m_pins[static_cast<std::size_t>(i)] = m_pin[static_cast<std::size_t>(i)];
            contact->setEpin(i, m_pin[static_cast<std::size_t>(i)]);
        }
    }
    m_contacts.assign(1, contact);
    m_poles = 1;
    m_throws = 1;
}

bool MechContact::setPoles(int poles)
{
    if (!accept_at_most(Component::getId(), "Poles", poles, kMaxPoles))
        return false;
    // This check comes after the refusal, so 0 or a negative count becomes 1 pole.
    if (poles < 1)
        poles = 1;
    // Skipping an unchanged count keeps the wires on the contact pins, which a rebuild would drop.
    if (poles != m_poles)
        setupSwitches(poles, m_throws);
    return true;
}

void MechContact::setDt(bool dt)
{
    const int throws = dt ? 2 : 1;
    if (throws != m_throws)
        setupSwitches(m_poles, throws);
}

void MechContact::setChecked(bool checked)
{
    // The host thread writes stamps only while no step runs.
    SimPause pause;
    // The pause lasts until the function returns, so it covers both this write and the admittance
    // writes in setSwitch.
    m_state = checked;
    setSwitch(checked);
}

std::vector<comProperty*> MechContact::contactProperties()
{
    return {
        new boolProp<MechContact>("DT", "Double Throw", "", this, &MechContact::isDt, &MechContact::setDt, 2, "bool"),
        new boolProp<MechContact>("Checked", "Checked", " ", this, &MechContact::isChecked, &MechContact::setChecked, 0,
                                  "bool"),
        new intProp<MechContact>("Poles", "Poles", "_Poles", this, &MechContact::getPoles, &MechContact::setPoles, 2,
                                 "uint")};
}

void MechContact::stamp()
{
    for (int i = 0; i < m_poles; ++i) {
        Pin* pole = m_pin[static_cast<std::size_t>(reservedPins() + i * (m_throws + 1))];
        // An unwired pole pin gives no node, so its inner terminals are left unbound.
        eNode* node = pole ? pole->getNode() : nullptr;
        // Contact n = i x throws + j has its inner terminal at E + 2n. Example: E = 4, 2 throws,
        // pole 1 gives first = 8, with inner terminals at 8 and 10.
        const int first = m_reservedEpins + 2 * m_throws * i;
        // At most two throws per pole are bound, matching applyContacts, which writes at most two.
        for (int j = 0; j < m_throws && j < 2; ++j) {
            if (ePin* inner = m_pins[static_cast<std::size_t>(first + 2 * j)])
                inner->setNode(node);
        }
    }
    setSwitch(m_state.load());
}

void MechContact::setSwitch(bool closed)
{
    eElement::changed = true;
    m_state = closed;
    applyContacts(closed);
}

void MechContact::applyContacts(bool closed)
{
    for (int i = 0; i < m_poles; ++i) {
        // The first throw of pole i is contact i x throws, and the second throw is the next one.
        const std::size_t first = static_cast<std::size_t>(i * m_throws);
        if (eResistor* contact = m_contacts[first])
            contact->setAdmit(closed ? kClosedAdmit : kOpenAdmit);
        if (m_throws == 2) {
            if (eResistor* contact = m_contacts[first + 1])
                contact->setAdmit(closed ? kOpenAdmit : kClosedAdmit);
        }
    }
}

void MechContact::updateStep()
{
    if (eElement::changed)
        eElement::changed = false;
}

void MechContact::remove()
{
    // The inner terminals are kept here; they go in the destructor or at the next rebuild.
    deleteContactElements();
    Component::remove();
}
