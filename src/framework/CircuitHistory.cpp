// Change records and the change history of a circuit.

#include <algorithm>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "framework/Node.h"

namespace {

// Marks a record that stands for a whole item, so the state text is the item's saved state, or
// empty, and not one property's value.
const char* const kItemState = "__COMP_STATE_NEW__";

// Calls report(item) for every item of `items` that `others` does not hold.
template <class T, class Report>
void for_each_missing(const std::vector<T*>& items, const std::vector<T*>& others, Report report)
{
    // A linear search of `others` for each item, so a comparison costs about items × others steps.
    for (T* item : items)
        if (std::find(others.begin(), others.end(), item) == others.end())
            report(item);
}

}  // namespace

void Circuit::addStateChange(const std::string& itemId, const std::string& propName, const std::string& stateText)
{
    m_changeList.push_back({itemId, propName, stateText, std::string()});
}

void Circuit::pushChangeHistory()
{
    // While a wire is being drawn by hand nothing is pushed, and the changes keep gathering until
    // a later push.
    if (m_connectorStarted || m_changeList.empty())
        return;
    // Steps after the current index are dropped before the new one is added. With 5 kept steps and
    // index 2, keep is 3, so the new step becomes the fourth and the index becomes 3.
    const std::size_t keep = static_cast<std::size_t>(std::max(m_historyIndex + 1, 0));
    if (m_history.size() > keep)
        m_history.resize(keep);
    m_history.push_back(m_changeList);
    // At the limit the oldest step goes and the index stays. With a limit of 100, a 101st step
    // erases the first one and the index stays at 99.
    if (static_cast<int>(m_history.size()) > m_historyLimit)
        m_history.erase(m_history.begin());
    else
        ++m_historyIndex;
    m_changeList.clear();
    // Removed items are deleted only once their step is recorded.
    deleteRemoved();
}

void Circuit::recordChange(const std::string& itemId, const std::string& propName, const std::string& stateText)
{
    // Changes still pending are dropped, so the step holds only this one change.
    m_changeList.clear();
    addStateChange(itemId, propName, stateText);
    pushChangeHistory();
}

void Circuit::reportStateChanges()
{
    // A vanished item is recorded with its saved state (empty if none was saved). A new item is
    // recorded with an empty state.
    auto gone = [this](const CompBase* item) {
        auto saved = m_savedStates.find(item);
        addStateChange(item->getId(), kItemState, saved == m_savedStates.end() ? std::string() : saved->second);
    };
    auto appeared = [this](const CompBase* item) { addStateChange(item->getId(), kItemState, std::string()); };

    for_each_missing(m_connectorSnapshot, m_connectors, gone);
    for_each_missing(m_nodeSnapshot, m_nodes, gone);
    for_each_missing(m_componentSnapshot, m_components, gone);

    for_each_missing(m_components, m_componentSnapshot, appeared);
    for_each_missing(m_nodes, m_nodeSnapshot, appeared);
    for_each_missing(m_connectors, m_connectorSnapshot, appeared);
}
