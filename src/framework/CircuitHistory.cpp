// Change records and the change history of a circuit.

#include <algorithm>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "framework/Node.h"

namespace {

const char* const kItemState = "__COMP_STATE_NEW__";

template <class T>
bool has(const std::vector<T*>& items, const T* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

void Circuit::addStateChange(const std::string& itemId, const std::string& propName, const std::string& stateText)
{
    m_changeList.push_back({itemId, propName, stateText, std::string()});
}

void Circuit::pushChangeHistory()
{
    if (m_connectorStarted || m_changeList.empty())
        return;
    const std::size_t keep = static_cast<std::size_t>(std::max(m_historyIndex + 1, 0));
    if (m_history.size() > keep)
        m_history.resize(keep);
    m_history.push_back(m_changeList);
    if (static_cast<int>(m_history.size()) > m_historyLimit)
        m_history.erase(m_history.begin());
    else
        ++m_historyIndex;
    m_changeList.clear();
    deleteRemoved();
}

void Circuit::recordChange(const std::string& itemId, const std::string& propName, const std::string& stateText)
{
    m_changeList.clear();
    addStateChange(itemId, propName, stateText);
    pushChangeHistory();
}

void Circuit::reportStateChanges()
{
    auto gone = [this](const CompBase* item) {
        auto saved = m_savedStates.find(item);
        addStateChange(item->getId(), kItemState, saved == m_savedStates.end() ? std::string() : saved->second);
    };
    auto appeared = [this](const CompBase* item) { addStateChange(item->getId(), kItemState, std::string()); };

    for (Connector* connector : m_connectorSnapshot)
        if (!has(m_connectors, static_cast<const Connector*>(connector)))
            gone(connector);
    for (Node* node : m_nodeSnapshot)
        if (!has(m_nodes, static_cast<const Node*>(node)))
            gone(node);
    for (Component* component : m_componentSnapshot)
        if (!has(m_components, static_cast<const Component*>(component)))
            gone(component);

    for (Component* component : m_components)
        if (!has(m_componentSnapshot, static_cast<const Component*>(component)))
            appeared(component);
    for (Node* node : m_nodes)
        if (!has(m_nodeSnapshot, static_cast<const Node*>(node)))
            appeared(node);
    for (Connector* connector : m_connectors)
        if (!has(m_connectorSnapshot, static_cast<const Connector*>(connector)))
            appeared(connector);
}
