/*
 * Holds one node's stamp entries and turns them into its matrix row, or into its own voltage when
 * the node is alone in its circuit. Stamping calls set a value and a changed flag, then push the
 * node once onto the Simulator's intrusive changed-node list. writeMatrixRow() later turns the
 * flags into matrix cells and clears them. setVolt() receives the result and pushes the watching
 * elements onto the Simulator's callback and non-linear queues through their m_pending link.
 */
#include "kernel/eNode.h"

#include <algorithm>

#include "kernel/CircMatrix.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"
#include "kernel/ePin.h"

eNode::eNode(const std::string& id) : m_id(id)
{
    if (!m_id.empty()) {
        if (Simulator* sim = Simulator::self())
            sim->addNode(this);
    }
}

eNode::~eNode()
{
    Simulator::structureChanged();
    // Pins still pointing here would dangle.
    for (ePin* pin : m_pins) {
        // Only pins still bound here are cleared; a pin already moved to another node keeps it.
        if (pin->m_node == this)
            pin->m_node = nullptr;
    }
}

void eNode::reset()
{
    m_nextChanged = nullptr;
    m_volt = 0;
    m_circuit = -1;
    m_voltUpdated = true;
    m_currChanged = false;
    m_admitChanged = false;
    m_queued = false;
    m_single = false;
    m_changeCallbacks.clear();
    m_nonLinear.clear();
    m_admittances.clear();
    m_couplings.clear();
    m_currents.clear();
    m_neighbours.clear();
    m_connectedNodes.clear();
}

void eNode::addPin(ePin* pin)
{
    if (std::find(m_pins.begin(), m_pins.end(), pin) == m_pins.end())
        m_pins.push_back(pin);
    // The structure is flagged changed even when the pin was already listed.
    Simulator::structureChanged();
}

void eNode::removePin(ePin* pin)
{
    m_pins.erase(std::remove(m_pins.begin(), m_pins.end(), pin), m_pins.end());
    Simulator::structureChanged();
}

void eNode::detachPins()
{
    // setNode(nullptr) calls removePin, which edits m_pins, so the loop runs over a copy.
    const std::vector<ePin*> pins = m_pins;
    for (ePin* pin : pins) {
        pin->setNode(nullptr);
        pin->setOtherNode(nullptr);
    }
}

int eNode::findEntry(const std::vector<StampEntry>& entries, const ePin* pin)
{
    // Searching from the back makes the newest entry of a pin win when it has several.
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
        if (entries[static_cast<std::size_t>(i)].pin == pin)
            return i;
    return -1;
}

void eNode::setEntryValue(std::vector<StampEntry>& entries, ePin* pin, int& slot, double value)
{
    // A stale or unset slot is replaced by a search; if the pin has no entry, the value is dropped
    // while the caller still sets its flag.
    if (slot < 0 || slot >= static_cast<int>(entries.size()) || entries[static_cast<std::size_t>(slot)].pin != pin)
        slot = findEntry(entries, pin);
    if (slot >= 0)
        entries[static_cast<std::size_t>(slot)].value = value;
}

int eNode::findNeighbour(int number) const
{
    for (int i = static_cast<int>(m_neighbours.size()) - 1; i >= 0; --i)
        if (m_neighbours[static_cast<std::size_t>(i)].node == number)
            return i;
    return -1;
}

int eNode::addNeighbour(ePin* pin, int number)
{
    // Each other node gets one neighbour entry, keyed by number; later pins to the same node share
    // it.
    const int found = findNeighbour(number);
    if (found >= 0)
        return found;
    m_neighbours.push_back({pin, number, 0.0, -1});
    if (std::find(m_connectedNodes.begin(), m_connectedNodes.end(), number) == m_connectedNodes.end())
        m_connectedNodes.push_back(number);
    return static_cast<int>(m_neighbours.size()) - 1;
}

void eNode::addConnection(ePin* pin, int number)
{
    // A pin whose far side is this node itself adds nothing, as it would cancel on the diagonal.
    if (number == m_number)
        return;
    if (findEntry(m_admittances, pin) >= 0)
        return;
    const int neighbour = addNeighbour(pin, number);
    m_admittances.push_back({pin, number, 0.0, neighbour});
}

void eNode::queue()
{
    if (m_queued)
        return;
    if (Simulator* sim = Simulator::self()) {
        // Without a Simulator the node is not linked and m_queued stays false, so a later stamp
        // can still queue it.
        m_queued = true;
        m_nextChanged = sim->m_changedNodes;
        sim->m_changedNodes = this;
    }
}

void eNode::stampAdmit(ePin* pin, double value)
{
    setEntryValue(m_admittances, pin, pin->m_admitSlot, value);
    m_admitChanged = true;
    queue();
}

void eNode::addCoupling(ePin* pin, int number, double value)
{
    const int neighbour = addNeighbour(pin, number);
    m_couplings.push_back({pin, number, value, neighbour});
    m_admitChanged = true;
    queue();
}

void eNode::setCoupling(ePin* pin, double value)
{
    const int entry = findEntry(m_couplings, pin);
    if (entry >= 0)
        m_couplings[static_cast<std::size_t>(entry)].value = value;
    m_admitChanged = true;
    queue();
}

void eNode::addCurrentEntry(ePin* pin)
{
    // Current entries start at 0; stampCurrent only fills an entry made here.
    if (findEntry(m_currents, pin) < 0)
        m_currents.push_back({pin, 0, 0.0, -1});
}

void eNode::stampCurrent(ePin* pin, double value)
{
    setEntryValue(m_currents, pin, pin->m_currentSlot, value);
    m_currChanged = true;
    queue();
}

void eNode::writeMatrixRow()
{
    CircMatrix* matrix = CircMatrix::self();
    const int n = m_number;
    // Node 0 and numbers beyond the matrix return before any flag is cleared.
    if (n <= 0 || !matrix || n > matrix->getSize())
        return;
    m_queued = false;
    // Without a circuit the analysis has not seen this node: it has no row.
    const bool hasRow = !m_single && m_circuit >= 0;

    if (m_admitChanged) {
        if (m_single) {
            double sum = 0;
            for (auto it = m_admittances.rbegin(); it != m_admittances.rend(); ++it)
                sum += it->value;
            m_totalAdmit = sum;
        } else if (hasRow) {
            // Neighbour sums are rebuilt from scratch each time, so a changed admittance replaces
            // its old value rather than adding to it.
            for (StampEntry& nb : m_neighbours)
                nb.value = 0;
            m_totalAdmit = 0;
            for (auto it = m_admittances.rbegin(); it != m_admittances.rend(); ++it) {
                m_neighbours[static_cast<std::size_t>(it->neighbour)].value += it->value;
                m_totalAdmit += it->value;
            }
            matrix->markAdmitChanged(m_circuit);
            matrix->setCell(n, n, m_totalAdmit);
            // Couplings reach only off-diagonal cells: they are added after the diagonal is
            // written. Example: 0.01 S to node 2 and 0.5 S to ground give diagonal 0.51 and cell
            // (n, 2) -0.01.
            for (auto it = m_couplings.rbegin(); it != m_couplings.rend(); ++it) {
                if (it->node > 0)
                    m_neighbours[static_cast<std::size_t>(it->neighbour)].value += it->value;
            }
            // Ground (node 0) has no column, so its neighbour is only counted on the diagonal.
            for (auto it = m_neighbours.rbegin(); it != m_neighbours.rend(); ++it) {
                if (it->node > 0)
                    matrix->setCell(n, it->node, -it->value);
            }
        }
        m_admitChanged = false;
    }

    if (m_currChanged) {
        double sum = 0;
        for (auto it = m_currents.rbegin(); it != m_currents.rend(); ++it)
            sum += it->value;
        m_totalCurrent = sum;
        m_currChanged = false;
        if (hasRow) {
            matrix->markCurrChanged(m_circuit);
            matrix->setRhs(n, m_totalCurrent);
            return;
        }
    }
    // A listed node without a circuit keeps its voltage; only a single node solves itself.
    if (!m_single)
        return;

    // Example: 2 mA into 0.001 S gives 2 V; with no admittance the voltage is 0. This branch also
    // runs when only the admittances changed.
    const double v = m_totalAdmit > 0 ? m_totalCurrent / m_totalAdmit : 0;
    setVolt(v);
}

void eNode::setVolt(double v)
{
    if (v == m_volt)
        return;
    m_voltUpdated = true;
    m_volt = v;

    Simulator* sim = Simulator::self();
    if (!sim)
        return;
    // An element already pending in either queue is not queued again.
    auto enqueue = [](const std::vector<eElement*>& watchers, eElement*& head) {
        // Walking backwards while pushing at the head leaves the earliest-registered watcher first
        // in the queue.
        for (auto it = watchers.rbegin(); it != watchers.rend(); ++it) {
            eElement* e = *it;
            if (!e->m_pending) {
                e->m_pending = true;
                e->m_nextPending = head;
                head = e;
            }
        }
    };
    enqueue(m_changeCallbacks, sim->m_callbackQueue);
    enqueue(m_nonLinear, sim->m_nonLinearQueue);
}

void eNode::addChangeCallback(eElement* element)
{
    if (std::find(m_changeCallbacks.begin(), m_changeCallbacks.end(), element) == m_changeCallbacks.end())
        m_changeCallbacks.push_back(element);
}

void eNode::removeChangeCallback(eElement* element)
{
    // Every copy of the element is removed, though addChangeCallback never stores duplicates.
    m_changeCallbacks.erase(std::remove(m_changeCallbacks.begin(), m_changeCallbacks.end(), element),
                            m_changeCallbacks.end());
}

void eNode::addNonLinear(eElement* element)
{
    if (std::find(m_nonLinear.begin(), m_nonLinear.end(), element) == m_nonLinear.end())
        m_nonLinear.push_back(element);
}

void eNode::notifyPins()
{
    m_voltUpdated = false;
}
