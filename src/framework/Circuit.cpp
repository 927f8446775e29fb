// The Circuit object: construction and destruction, the program-wide
// pointer, the data folders, lookups, pin and id registration, removals and
// hand-drawn wires.

#include "framework/Circuit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "framework/Component.h"
#include "framework/ComponentSetLoader.h"
#include "framework/Connector.h"
#include "framework/ItemRegistry.h"
#include "framework/Node.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "platform/platform.h"
#include "utils/utils.h"

namespace fs = std::filesystem;

// Published at the end of construction and cleared by the destructor only while it still points to
// that circuit.
std::atomic<Circuit*> Circuit::s_self{nullptr};
std::string app_folder;
std::string data_folder;

namespace {

// Matches by address only, not by value.
template <class T>
bool contains(const std::vector<T*>& items, const T* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Removes only the first match; the result tells whether there was one.
template <class T>
bool erase_item(std::vector<T*>& items, const T* item)
{
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

}  // namespace

Circuit::Circuit(const std::string& text)
{
    // The simulator gets the graph before anything is loaded, and self() points to this circuit
    // before loadCircuit, so lookups made during the load, such as find_data_file, see this
    // circuit.
    m_simulator = std::make_unique<Simulator>();
    m_simulator->setCircuitGraph(this);
    m_registry = std::make_unique<ItemRegistry>();
    m_setLoader = std::make_unique<ComponentSetLoader>();
    s_self.store(this, std::memory_order_release);

    // The data folder must be set before loadSets reads from it.
    init_data_folder();
    init_app_folder();
    m_setLoader->loadSets(fs::u8path(data_folder));
    loadCircuit(text);
}

Circuit::~Circuit()
{
    // The run stops (timer thread joined, pending step awaited) before
    // anything it could reach is deleted.
    m_simulator.reset();
    m_registry.reset();
    m_setLoader.reset();

    m_changeList.clear();
    m_history.clear();

    // Remove hooks may move wires and components between the sets, so all
    // of them run before the sets are read.
    const std::vector<Component*> components = m_components;
    for (Component* component : components)
        component->remove();

    std::vector<CompBase*> items;
    std::unordered_set<const CompBase*> seen;
    // One item can be listed in several sets, such as a component that is also a node or a removed
    // item still listed, so each address is collected once and deleted once.
    auto collect = [&](CompBase* item) {
        if (item && seen.insert(item).second)
            items.push_back(item);
    };
    for (Component* component : m_components)
        collect(component);
    for (Connector* connector : m_connectors)
        collect(connector);
    for (Node* node : m_nodes)
        collect(node);
    for (CompBase* item : m_removed)
        collect(item);
    // The sets and maps are emptied before any delete runs, so a destructor that looks up the
    // circuit finds no item that is already gone.
    m_components.clear();
    m_connectors.clear();
    m_nodes.clear();
    m_removed.clear();
    m_idMap.clear();
    m_newConnector = nullptr;
    m_board = nullptr;

    for (CompBase* item : items)
        delete item;

    // Pins that no deleted component owned.
    std::vector<Pin*> pins;
    std::unordered_set<const Pin*> seenPins;
    for (const auto& entry : m_pinMap) {
        if (seenPins.insert(entry.second).second)
            pins.push_back(entry.second);
    }
    for (Pin* pin : pins)
        delete pin;
    m_pinMap.clear();
    m_loadPinMap.clear();
    m_pinKeys.clear();

    Circuit* expected = this;
    // If another circuit has taken the pointer since, it keeps it.
    s_self.compare_exchange_strong(expected, nullptr);
}

Component* Circuit::getComponent(const std::string& id) const
{
    // Linear scan that returns the first component with that id, or null.
    for (Component* component : m_components) {
        if (component->getId() == id)
            return component;
    }
    return nullptr;
}

Pin* Circuit::getPin(const std::string& id) const
{
    auto found = m_pinMap.find(id);
    return found == m_pinMap.end() ? nullptr : found->second;
}

CompBase* Circuit::getItem(const std::string& id) const
{
    auto found = m_idMap.find(id);
    return found == m_idMap.end() ? nullptr : found->second;
}

std::vector<std::string> Circuit::pinIds() const
{
    std::vector<std::string> ids;
    ids.reserve(m_pinMap.size());
    for (const auto& entry : m_pinMap)
        ids.push_back(entry.first);
    return ids;
}

ePin* Circuit::findPin(const std::string& id) const
{
    return getPin(id);
}

void Circuit::registerPin(Pin* pin)
{
    // A later pin with the same id replaces the earlier entry in both maps; every id is also added
    // under the pin so unregisterPin can find all of them.
    m_pinMap[pin->getId()] = pin;
    m_loadPinMap[pin->getId()] = pin;
    m_pinKeys[pin].push_back(pin->getId());
}

void Circuit::unregisterPin(Pin* pin)
{
    auto keys = m_pinKeys.find(pin);
    if (keys == m_pinKeys.end())
        return;
    // Every id the pin was entered under, but only entries that still name
    // it: a later pin of the same id keeps its own.
    for (const std::string& id : keys->second) {
        for (auto* map : {&m_pinMap, &m_loadPinMap}) {
            auto found = map->find(id);
            if (found != map->end() && found->second == pin)
                map->erase(found);
        }
    }
    m_pinKeys.erase(keys);
}

void Circuit::updatePinId(Pin* pin, const std::string& oldId, const std::string& newId)
{
    // The old id leaves m_pinMap only while it still names this pin; m_loadPinMap keeps its old
    // entry, and both ids stay listed for unregisterPin.
    auto old = m_pinMap.find(oldId);
    if (old != m_pinMap.end() && old->second == pin)
        m_pinMap.erase(old);
    m_pinMap[newId] = pin;
    m_loadPinMap[newId] = pin;
    m_pinKeys[pin].push_back(newId);
}

void Circuit::enterItemId(const std::string& id, CompBase* item, bool replace)
{
    // With replace the id moves to the new item; without it, an id already entered keeps its first
    // item.
    if (replace)
        m_idMap[id] = item;
    else
        m_idMap.emplace(id, item);
}

void Circuit::eraseItemId(const std::string& id, const CompBase* item)
{
    // Does nothing when the id now names another item, so removing an item never takes out the
    // entry of a later item with the same id.
    auto found = m_idMap.find(id);
    if (found != m_idMap.end() && found->second == item)
        m_idMap.erase(found);
}

void Circuit::putRemoved(CompBase* item)
{
    if (!contains(m_removed, static_cast<const CompBase*>(item)))
        m_removed.push_back(item);
}

void Circuit::removeComponent(Component* component)
{
    if (!component)
        return;
    // The flag works as the component's consent: only a remove hook that sets it again
    // (SubPackage::remove does) lets the component be taken out; otherwise the component stays in
    // every set.
    m_pinsChanged = false;
    component->remove();
    if (!m_pinsChanged)
        return;
    erase_item(m_components, component);
    // A component that is also a node leaves the node list too; for any other component the cast
    // gives null, which matches nothing.
    erase_item(m_nodes, static_cast<const Node*>(dynamic_cast<Node*>(component)));
    eraseItemId(component->getId(), component);
    if (m_board == component)
        m_board = nullptr;
    // The component is only parked here; deleteRemoved frees it later.
    putRemoved(component);
}

void Circuit::removeConnector(Connector* connector)
{
    // A connector not in the list is neither removed nor parked, so a second call does nothing.
    if (!connector || !contains(m_connectors, static_cast<const Connector*>(connector)))
        return;
    connector->remove();
    erase_item(m_connectors, connector);
    eraseItemId(connector->getId(), connector);
    if (m_newConnector == connector)
        m_newConnector = nullptr;
    putRemoved(connector);
}

void Circuit::removeNode(Node* node)
{
    if (!node || !erase_item(m_nodes, node))
        return;
    eraseItemId(node->getId(), node);
    putRemoved(node);
}

void Circuit::clearCircuit()
{
    // A run is stopped at any state from kStarting on, before any remove hook or delete.
    if (m_simulator && m_simulator->simState() >= Simulator::kStarting)
        m_simulator->stopSim();

    const std::vector<Component*> components = m_components;
    for (Component* component : components)
        component->remove();
    // The hooks may have moved items into `removed`; what is deleted here
    // must not stay reachable from there.
    std::unordered_set<const CompBase*> doomed;
    for (Component* component : m_components)
        doomed.insert(component);
    for (Node* node : m_nodes)
        doomed.insert(node);
    // The id entries of doomed items are erased, and their pointers taken out of the removed list,
    // so deleteRemoved cannot delete them again.
    for (const CompBase* item : doomed) {
        erase_item(m_removed, item);
        const std::string id = item->getId();
        eraseItemId(id, item);
    }
    const std::vector<Component*> toDelete = std::move(m_components);
    const std::vector<Node*> nodesToDelete = std::move(m_nodes);
    m_components.clear();
    m_nodes.clear();
    if (m_board && doomed.count(m_board))
        m_board = nullptr;
    for (Component* component : toDelete)
        delete component;
    for (Node* node : nodesToDelete) {
        // A node that is also a component was already deleted in the loop above.
        if (!contains(toDelete, static_cast<const Component*>(node)))
            delete node;
    }
}

void Circuit::clearIfIdle()
{
    // While a wire is being drawn the clear is skipped, so the open connector and its start pin
    // stay valid.
    if (!m_connectorStarted)
        clearCircuit();
}

void Circuit::deleteRemoved()
{
    // The list is moved out first, so a destructor that parks another item adds it to a fresh list
    // instead of the one being walked.
    const std::vector<CompBase*> removed = std::move(m_removed);
    m_removed.clear();
    for (CompBase* item : removed) {
        if (m_newConnector == item)
            m_newConnector = nullptr;
        if (m_board == item)
            m_board = nullptr;
        eraseItemId(item->getId(), item);
        delete item;
    }
}

void Circuit::addNode(Node* node)
{
    if (!node)
        return;
    if (!contains(m_nodes, static_cast<const Node*>(node)))
        m_nodes.push_back(node);
    // The id entry is always replaced, even when the node was already listed.
    m_idMap[node->getId()] = node;
}

void Circuit::addConnector(Connector* connector)
{
    if (connector && !contains(m_connectors, static_cast<const Connector*>(connector)))
        m_connectors.push_back(connector);
}

void Circuit::startConnector(Pin* pin)
{
    // The new connector becomes the current one and starts at the pin; closeConnector gives it its
    // end pin, and cancelConnector drops it.
    m_connectorStarted = true;
    m_newConnector = new Connector("Connector", "Connector-" + m_connectorNumber, pin);
    addConnector(m_newConnector);
}

void Circuit::closeConnector(Pin* pin)
{
    m_connectorStarted = false;
    if (m_newConnector)
        m_newConnector->setEndPin(pin);
}

void Circuit::cancelConnector()
{
    // Outside a drawing this does nothing, which also keeps a closed connector from being removed.
    if (!m_connectorStarted)
        return;
    removeConnector(m_newConnector);
    m_connectorStarted = false;
}

std::string Circuit::translateId(const std::string& id) const
{
    // The id is split at every dash, keeping empty pieces, so "a--b" gives "a", "", "b" and is
    // joined back unchanged.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = id.find('-', start);
        pieces.push_back(id.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // The first piece is never mapped; only the first all-digit piece after it is looked up, and
    // the search stops there even without a match. Example: "U1-12-3" with "12" mapped to "7"
    // gives "U1-7-3".
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const bool number = !piece.empty() && std::all_of(piece.begin(), piece.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        });
        if (!number)
            continue;
        auto mapped = m_boardIdMap.find(piece);
        if (mapped != m_boardIdMap.end())
            pieces[i] = mapped->second;
        break;
    }
    std::string result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            result += "-";
        result += pieces[i];
    }
    return result;
}

void Circuit::setSnapshots(std::vector<Connector*> connectors, std::vector<Component*> components,
                           std::vector<Node*> nodes)
{
    // The vectors are moved in, so the caller's copies are left empty.
    m_connectorSnapshot = std::move(connectors);
    m_componentSnapshot = std::move(components);
    m_nodeSnapshot = std::move(nodes);
}

std::string get_exe_path()
{
    return platform::executable_path().u8string();
}

std::string get_app_path()
{
    return platform::executable_path().parent_path().u8string();
}

// The data folder is the "data" folder beside the executable.
void init_data_folder()
{
    data_folder = (fs::u8path(get_app_path()) / "data").u8string();
}

void init_app_folder()
{
    app_folder = get_app_path();
}

std::string find_data_file(const std::string& name)
{
    std::error_code error;
    Circuit* circuit = Circuit::self();
    // Lookup order: "data/<name>" beside the circuit's file, then the name inside the data folder,
    // then "data/<name>" in the application folder.
    if (circuit && !circuit->getFilePath().empty()) {
        const fs::path candidate = fs::u8path(circuit->getFilePath()).parent_path() / fs::u8path("data/" + name);
        if (fs::exists(candidate, error))
            return candidate.u8string();
    }
    std::string candidate = " ";
    if (!data_folder.empty())
        candidate = fs::absolute(fs::u8path(data_folder) / fs::u8path(name), error).u8string();
    // Only the first two candidates must exist; the last one is returned whether or not it exists.
    if (!candidate.empty() && fs::exists(fs::u8path(candidate), error))
        return candidate;
    if (app_folder.empty())
        return " ";
    return fs::absolute(fs::u8path(app_folder) / fs::u8path("data/" + name), error).u8string();
}
