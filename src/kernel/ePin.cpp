/*
 * Binds a terminal to its node and forwards every stamping request to that node. Requests made
 * while the pin has no node are ignored.
 */
#include "kernel/ePin.h"

#include "kernel/Simulator.h"
#include "kernel/eNode.h"

ePin::ePin(const std::string& id, int index) : m_id(id), m_index(index) {}

ePin::~ePin()
{
    if (m_node)
        m_node->removePin(this);
}

double ePin::getVolt() const
{
    // An unbound pin reads its far-side node, so a terminal off the graph still reports a voltage.
    if (m_node)
        return m_node->getVolt();
    if (m_otherNode)
        return m_otherNode->getVolt();
    return 0;
}

void ePin::registerEnode(eNode* node, int)
{
    setNode(node);
}

void ePin::assignEnode(eNode* node, int)
{
    setNode(node);
}

void ePin::setId(const std::string& id)
{
    m_id = id;
    Simulator::structureChanged();
}

void ePin::setNode(eNode* node)
{
    // Re-binding to the same node returns early, so the node lists no duplicate and no structure
    // change is flagged.
    if (node == m_node)
        return;
    if (m_node)
        m_node->removePin(this);
    if (node)
        node->addPin(this);
    m_node = node;
}

void ePin::setOtherNode(eNode* node)
{
    m_otherNode = node;
    // The connection is registered only when both nodes exist; clearing the far side leaves any
    // earlier entry in place.
    if (node && m_node)
        m_node->addConnection(this, node->getNumber());
}

void ePin::addCoupling(int number, double value)
{
    if (m_node)
        m_node->addCoupling(this, number, value);
}

void ePin::setCoupling(double value)
{
    if (m_node)
        m_node->setCoupling(this, value);
}

void ePin::createCurrent()
{
    if (m_node)
        m_node->addCurrentEntry(this);
}

void ePin::watchNode(eElement* element, bool add)
{
    if (!m_node)
        return;
    if (add)
        m_node->addChangeCallback(element);
    else
        m_node->removeChangeCallback(element);
}
