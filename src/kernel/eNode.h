#pragma once

#include <string>
#include <vector>

class eElement;
class ePin;

// One electrical node. Elements describe themselves to it as admittance,
// coupling and current entries (one per pin); the node turns them into its
// row of the circuit matrix and gets its solved voltage back, waking the
// elements that watch it when the voltage changes.
//
// A node with an id joins the current Simulator's node list, which owns it:
// the Simulator deletes it when the next run builds its nodes, and with
// itself. A node with an empty id is a free-standing reference node (number
// 0, voltage 0) owned by whoever made it: it never joins the node list and
// has no row.
class eNode
{
public:
    explicit eNode(const std::string& id);
    ~eNode();

    eNode(const eNode&) = delete;
    eNode& operator=(const eNode&) = delete;

    // Clears everything a run built on the node (entries, watchers, flags,
    // voltage); the pin list stays.
    void reset();

    void addPin(ePin* pin);
    void removePin(ePin* pin);
    // Takes every pin off this node (and clears its far-side node).
    void detachPins();

    // Registers an admittance between the pin's node (this) and node
    // `number`; a pin with both ends on one node adds nothing.
    void addConnection(ePin* pin, int number);
    void stampAdmit(ePin* pin, double value);
    void addCoupling(ePin* pin, int number, double value);
    void setCoupling(ePin* pin, double value);
    void addCurrentEntry(ePin* pin);
    // A positive value flows into the node.
    void stampCurrent(ePin* pin, double value);

    // Writes the node's row and right-hand side into the matrix (a node
    // alone in its circuit solves its own voltage instead).
    void writeMatrixRow();
    // Stores a new voltage and queues the watching elements (exact
    // comparison: an unchanged value queues nothing).
    void setVolt(double v);

    void addChangeCallback(eElement* element);
    void removeChangeCallback(eElement* element);
    void addNonLinear(eElement* element);
    // Clears the voltage-updated flag (called by the timer tick).
    void notifyPins();

    const std::string& getId() const { return m_id; }
    int getNumber() const { return m_number; }
    double getVolt() const { return m_volt; }
    const std::vector<ePin*>& getPins() const { return m_pins; }
    const std::vector<int>& getConnectedNodes() const { return m_connectedNodes; }
    int getCircuit() const { return m_circuit; }
    bool isSingle() const { return m_single; }
    bool isQueued() const { return m_queued; }
    bool isVoltUpdated() const { return m_voltUpdated; }
    double getTotalAdmit() const { return m_totalAdmit; }
    double getTotalCurrent() const { return m_totalCurrent; }
    // Admittance, coupling and current entries the elements have made.
    std::size_t getEntryCount() const { return m_admittances.size() + m_couplings.size() + m_currents.size(); }

private:
    friend class Simulator;
    friend class CircMatrix;

    // A node the Simulator lists itself (it may not be the current one).
    struct Unlisted
    {
    };
    eNode(const std::string& id, Unlisted) : m_id(id) {}

    // One admittance, coupling, current or neighbour entry. Lists grow at the
    // back; the newest entry counts as the first one for lookups and sums.
    struct StampEntry
    {
        ePin* pin;
        int node;  // the other node (0 for current entries)
        double value;
        int neighbour;  // admittance and coupling entries: their neighbour entry
    };

    void queue();
    // The newest entry of the pin in `entries`, or -1.
    static int findEntry(const std::vector<StampEntry>& entries, const ePin* pin);
    // Sets the value of the pin's newest entry, if it has one; `slot` is
    // where the pin's entry was last found, checked before use.
    static void setEntryValue(std::vector<StampEntry>& entries, ePin* pin, int& slot, double value);
    int findNeighbour(int number) const;
    int addNeighbour(ePin* pin, int number);

    eNode* m_nextChanged = nullptr;
    std::string m_id;
    std::vector<ePin*> m_pins;
    std::vector<eElement*> m_changeCallbacks;
    std::vector<eElement*> m_nonLinear;
    std::vector<StampEntry> m_admittances;
    std::vector<StampEntry> m_couplings;
    std::vector<StampEntry> m_currents;
    std::vector<StampEntry> m_neighbours;
    std::vector<int> m_connectedNodes;
    double m_totalCurrent = 0;
    double m_totalAdmit = 0;
    double m_volt = 0;
    int m_number = 0;
    int m_circuit = -1;
    bool m_currChanged = false;
    bool m_admitChanged = false;
    bool m_voltUpdated = false;
    bool m_queued = false;
    bool m_single = false;
};
