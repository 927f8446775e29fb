/*
 * Implements junctions. Each junction creates its pins, passes electrical node registration on to
 * its wired pins, and reacts to pin messages. checkRemove first drops wires that loop back to the
 * junction, then counts the wires left. With two or fewer, it takes the junction and those wires
 * out of the circuit's lists, and joinConns adds one end-less replacement wire for a pair.
 */
#include "framework/Node.h"

#include "framework/Circuit.h"
#include "framework/Connector.h"
#include "framework/Pin.h"

Node::Node(std::string type, std::string id, std::uint16_t count)
    : Component(std::move(type), std::move(id)), m_pinCount(count)
{
    // Example: id "Node-3" with count 3 gives pins "Node-3-0", "Node-3-1" and "Node-3-2".
    m_pin.resize(m_pinCount, nullptr);
    for (int i = 0; i < m_pinCount; ++i)
        m_pin[static_cast<std::size_t>(i)] = new Pin(getId() + "-" + std::to_string(i), i, this);
}

void Node::registerEnode(eNode* node, int n)
{
    for (Pin* pin : m_pin) {
        // Only pins with a far pin, that is wired pins, pass the node on. Pin's busy flag stops
        // the walk when it comes back here.
        if (pin && pin->getPinFar())
            pin->registerEnode(node, n);
    }
}

void Node::pinMessage(int code)
{
    if (code == kPinCheckRemove) {
        checkRemove();
    } else if (code == kPinBecameBus) {
        for (Pin* pin : m_pin) {
            if (pin)
                pin->setIsBus(true);
        }
    }
}

bool Node::checkRemove()
{
    Circuit* circuit = getCircuit();
    // A junction with no pins has nothing to join and simply leaves the circuit.
    if (m_pin.empty()) {
        if (circuit)
            circuit->removeNode(this);
        return true;
    }

    int counted = 0;
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < m_pin.size(); ++i) {
        Pin* pin = m_pin[i];
        if (!pin)
            continue;
        Connector* wire = pin->getConnector();
        if (!wire)
            continue;
        Pin* far = pin->getPinFar();
        if (far && far->getComponent() == this) {
            // A wire from the junction back to itself joins nothing.
            wire->clearPins();
            if (circuit)
                circuit->removeConnector(wire);
            continue;
        }
        ++counted;
        if (first < 0)
            first = static_cast<int>(i);
        last = static_cast<int>(i);
    }

    // With three or more wires the junction is still needed, so it stays and false is returned.
    if (counted > 2)
        return false;
    if (counted == 2) {
        joinConns(first, last);
    } else {
        // One wire: that pin's wire is removed. No wires: pin 0 is used, and it only clears its
        // connector.
        Pin* pin = m_pin[static_cast<std::size_t>(first < 0 ? 0 : first)];
        if (pin)
            pin->removeConnector();
    }
    if (circuit)
        circuit->removeNode(this);
    return true;
}

void Node::joinConns(int i, int j)
{
    Pin* pinI = m_pin.at(static_cast<std::size_t>(i));
    Pin* pinJ = m_pin.at(static_cast<std::size_t>(j));
    if (!pinI || !pinJ)
        return;
    Connector* wireI = pinI->getConnector();
    Connector* wireJ = pinJ->getConnector();
    if (!wireI || !wireJ)
        return;
    Circuit* circuit = getCircuit();

    // A new wire is made only when pin j's far pin is not pin i, and its single given end is pin
    // i's far pin. If there is no circuit to own it, it is deleted at once.
    if (pinJ->getPinFar() != pinI) {
        const std::string number = circuit ? circuit->getConnectorNumber() : std::string();
        auto* joined = new Connector("Connector", "Connector-" + number, pinI->getPinFar());
        if (circuit)
            circuit->addConnector(joined);
        else
            delete joined;
    }
    // Both old wires let go of their pins and leave the circuit's lists.
    for (Connector* wire : {wireI, wireJ}) {
        wire->clearPins();
        if (circuit)
            circuit->removeConnector(wire);
    }
}
