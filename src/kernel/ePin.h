#pragma once

#include <string>

class eElement;
class eNode;

// One terminal of an element, sitting on an electrical node.
//
// The component framework's pin derives from this class and overrides the
// circuit-graph operations below; the node builder of the Simulator and the
// element layer reach the graph only through them.
class ePin
{
public:
    ePin(const std::string& id, int index);
    // Leaves the pin list of its node.
    virtual ~ePin();

    ePin(const ePin&) = delete;
    ePin& operator=(const ePin&) = delete;

    // Voltage of the node; without one, of the far-side node; else 0.
    virtual double getVolt() const;
    virtual void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }

    // --- Circuit-graph operations (the node builder's view of a wired pin) ---
    // The pin at the other end of this pin's wire; none for a bare pin.
    virtual ePin* getFarPin() const { return nullptr; }
    // A bus pin carries several lines and never seeds or takes a node.
    virtual bool isBusPin() const { return false; }
    // Binds this pin and the pin across its wire to the node and tells the
    // far side's owner. A bare pin just moves onto the node.
    virtual void registerEnode(eNode* node, int n);
    // Binds this pin to the node and tells its own owner. A bare pin just
    // moves onto the node.
    virtual void assignEnode(eNode* node, int n);
    // Takes the pin off its wire; nothing for a bare pin.
    virtual void removeConnector() {}
    // Renames the pin; the framework's pin also re-keys its circuit's maps.
    virtual void setId(const std::string& id);

    const std::string& getId() const { return m_id; }
    int getIndex() const { return m_index; }
    // A component whose pin table changes may renumber a pin it keeps.
    void setIndex(int index) { m_index = index; }
    eNode* getNode() const { return m_node; }
    eNode* getOtherNode() const { return m_otherNode; }

    // Moves the pin from its old node's pin list to the new node's.
    void setNode(eNode* node);
    // Stores the far-side node and registers the connection on the own node.
    void setOtherNode(eNode* node);
    void addCoupling(int number, double value);
    void setCoupling(double value);
    void createCurrent();
    // Adds (true) or removes (false) the element as a change callback of the
    // pin's node.
    void watchNode(eElement* element, bool add);

private:
    friend class eNode;

    eNode* m_node = nullptr;
    eNode* m_otherNode = nullptr;
    std::string m_id;
    int m_index;
    bool m_inverted = false;

    // Where this pin's admittance and current entries were last found in
    // its node's lists, so stamping in the step needs no search. Checked
    // against the entry before use.
    int m_admitSlot = -1;
    int m_currentSlot = -1;
};
