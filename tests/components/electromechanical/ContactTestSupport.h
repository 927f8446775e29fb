#pragma once

// Helpers for the contact components' tests: wires between pins of
// components built directly through their construct functions (the item
// registry does not list every class of this family), and the admittances
// of contact elements.

#include <memory>
#include <string>
#include <vector>

#include "components/common/PartCircuit.h"
#include "components/electromechanical/MechContact.h"
#include "framework/Connector.h"
#include "kernel/eResistor.h"

namespace contact_test {

// A wire the circuit owns (and deletes) between two pins.
inline Connector* join(Circuit* circuit, Pin* from, Pin* to)
{
    static int count = 0;
    auto* wire = new Connector("Connector", "Connector-join-" + std::to_string(++count), from, to);
    circuit->addConnector(wire);
    return wire;
}

// A component built through its construct function in the current circuit
// (not an item of it): deleted by its owner before the circuit goes.
template <class T>
std::unique_ptr<T> build(Component* (*construct)(std::string, std::string), const std::string& type,
                         const std::string& id)
{
    StdoutCapture out;
    return std::unique_ptr<T>(dynamic_cast<T*>(construct(type, id)));
}

// The admittance of every contact, contact order.
inline std::vector<double> admittances(const MechContact& contact)
{
    std::vector<double> result;
    for (eResistor* element : contact.getContacts())
        result.push_back(element ? element->getAdmit() : -1);
    return result;
}

// The ids of the pin table (empty text for an empty entry).
inline std::vector<std::string> pin_ids(Component& component)
{
    std::vector<std::string> ids;
    for (Pin* pin : component.getPins())
        ids.push_back(pin ? pin->getId() : std::string());
    return ids;
}

}  // namespace contact_test
