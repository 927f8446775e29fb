#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "kernel/CircuitGraph.h"

class CompBase;
class Component;
class ComponentSetLoader;
class Connector;
class ItemRegistry;
class Node;
class Pin;
class Simulator;

// One recorded change of an item.
struct CompStateChange
{
    std::string itemId;
    // The changed property, or "__COMP_STATE_NEW__" for the whole item.
    std::string propName;
    std::string stateText;
    std::string spare;

    bool operator==(const CompStateChange& other) const
    {
        return itemId == other.itemId && propName == other.propName && stateText == other.stateText
               && spare == other.spare;
    }
};

// The loaded circuit of a real-time run and the owner of everything in it:
// its Simulator, item registry and component-set loader, every component,
// wire (Connector) and junction (Node) read from the circuit text, and the
// maps through which pins and items are found by id.
//
// Threads: built, loaded, changed and destroyed on the host thread. The
// Simulator's timer and step threads never use the Circuit's containers;
// the node builder walks the pin map on the host thread at a start. `mutex`
// serialises the host's attribute updates (setAttribute).
//
// Lifetime: a new Circuit becomes self() (and makes its Simulator, registry
// and set loader the current ones). Stop and destroy the previous circuit
// before building the next: elements of an older circuit that die while a
// newer one runs would touch the newer Simulator's lists from the host
// thread.
class Circuit final : public CircuitGraph
{
public:
    // Components one load may build through subcircuits, at every depth:
    // inner components and junctions, and package pins. At about 3 KiB
    // each, a load of subcircuit files that fan out stays near 150 MiB.
    static constexpr std::size_t kSubcircuitBudget = 50000;

    // Builds the Simulator, registry and set loader, reads the component
    // sets of the data folder and loads the circuit text. Never throws for
    // a bad text: problems become log lines.
    explicit Circuit(const std::string& text);
    // Deletes the Simulator first (its run stops), then every item, each
    // once, each component after its remove hook.
    ~Circuit();

    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;

    // The newest circuit (none once it is destroyed).
    static Circuit* self() { return s_self.load(std::memory_order_acquire); }

    Simulator* getSimulator() const { return m_simulator.get(); }
    ItemRegistry* getRegistry() const { return m_registry.get(); }
    ComponentSetLoader* getSetLoader() const { return m_setLoader.get(); }
    std::mutex& getMutex() { return m_mutex; }

    // --- Circuit text (CircuitLoader.cpp) ---
    void loadCircuit(const std::string& text);
    void parseCircuitText(const std::string& text);
    // The load's own value of type T (made empty at its first use), for
    // what stays as it is while one circuit text loads and would otherwise
    // be found again by every item that needs it: a data file's text, where
    // a file lies. A load begins with none and drops them at its end, so a
    // file changed between two loads is read again. Null outside a load.
    template <class T>
    T* loadCache();

    // --- Items (CircuitItems.cpp) ---
    // Builds a component of the item type through the current registry;
    // none for an unknown type or a type whose class is not built. With
    // `store` the id enters the id map (with no item when none was made).
    Component* createItem(const std::string& type, const std::string& id, bool store);
    // [component id, property name (or button state), value]: 1 when the
    // update was applied or handed to the component, 0 when nothing was
    // applied. A property update raises the component's `changed` before
    // it sets the property, also when the property then refuses the value.
    int setAttribute(const std::vector<std::string>& list);

    // --- Lookups ---
    Component* getComponent(const std::string& id) const;
    Pin* getPin(const std::string& id) const;
    // The item entered under the id; none when absent or entered empty.
    CompBase* getItem(const std::string& id) const;
    bool hasItemId(const std::string& id) const { return m_idMap.count(id) != 0; }

    // CircuitGraph: every pin by id, for the node builder.
    std::vector<std::string> pinIds() const override;
    ePin* findPin(const std::string& id) const override;

    // --- Pin and id registration (pins, wires, junctions) ---
    void registerPin(Pin* pin);
    // Erases the pin's id from both pin maps, but only entries that still
    // name this pin (a later pin of the same id keeps its entries).
    void unregisterPin(Pin* pin);
    void updatePinId(Pin* pin, const std::string& oldId, const std::string& newId);
    // Enters an item under its id; `replace` false keeps an existing entry.
    void enterItemId(const std::string& id, CompBase* item, bool replace);
    // Erases the id only while it names this item.
    void eraseItemId(const std::string& id, const CompBase* item);

    // --- Removal ---
    void removeComponent(Component* component);
    void removeConnector(Connector* connector);
    void removeNode(Node* node);
    void clearCircuit();
    void clearIfIdle();
    void deleteRemoved();
    void addNode(Node* node);
    // Enters a wire in the wire set unless it is there.
    void addConnector(Connector* connector);

    // --- Drawing a wire by hand ---
    void startConnector(Pin* pin);
    void closeConnector(Pin* pin);
    void cancelConnector();
    bool isConnectorStarted() const { return m_connectorStarted; }

    // The id with its number translated through the board-id map.
    std::string translateId(const std::string& id) const;

    // --- Change tracking (CircuitHistory.cpp) ---
    void addStateChange(const std::string& itemId, const std::string& propName, const std::string& stateText);
    void pushChangeHistory();
    void recordChange(const std::string& itemId, const std::string& propName, const std::string& stateText);
    void reportStateChanges();
    const std::vector<CompStateChange>& getChangeList() const { return m_changeList; }
    const std::vector<std::vector<CompStateChange>>& getHistory() const { return m_history; }
    int getHistoryIndex() const { return m_historyIndex; }
    void setHistoryIndex(int index) { m_historyIndex = index; }
    int getHistoryLimit() const { return m_historyLimit; }
    // What the circuit looked like at an earlier point, compared by
    // reportStateChanges; nothing in the engine takes snapshots.
    void setSnapshots(std::vector<Connector*> connectors, std::vector<Component*> components, std::vector<Node*> nodes);
    void setSavedState(const CompBase* item, const std::string& state) { m_savedStates[item] = state; }

    // --- Fields other parts read and write ---
    const std::string& getFilePath() const { return m_filePath; }
    void setFilePath(const std::string& path) { m_filePath = path; }
    const std::string& getConnectorNumber() const { return m_connectorNumber; }
    bool getPinsChanged() const { return m_pinsChanged; }
    void setPinsChanged(bool changed) { m_pinsChanged = changed; }
    Component* getBoard() const { return m_board; }
    void setBoard(Component* board) { m_board = board; }
    std::unordered_map<std::string, std::string>& getBoardIdMap() { return m_boardIdMap; }
    const std::vector<Component*>& getComponents() const { return m_components; }
    const std::vector<Connector*>& getConnectors() const { return m_connectors; }
    const std::vector<Node*>& getNodes() const { return m_nodes; }
    const std::vector<CompBase*>& getRemoved() const { return m_removed; }
    const std::unordered_map<std::string, Pin*>& getPinMap() const { return m_pinMap; }
    const std::unordered_map<std::string, Pin*>& getLoadPinMap() const { return m_loadPinMap; }
    Connector* getNewConnector() const { return m_newConnector; }
    // Components the current load has built through subcircuits (every
    // load starts from none), and how many a load may build (the
    // subcircuits keep to it; tests lower it).
    std::size_t getSubcircuitBuilt() const { return m_subcircuitBuilt; }
    void setSubcircuitBuilt(std::size_t count) { m_subcircuitBuilt = count; }
    std::size_t getSubcircuitBudget() const { return m_subcircuitBudget; }
    void setSubcircuitBudget(std::size_t budget) { m_subcircuitBudget = budget; }

private:
    class Loader;
    friend class Loader;
    class LoadScope;

    void putRemoved(CompBase* item);

    static std::atomic<Circuit*> s_self;

    std::unique_ptr<Simulator> m_simulator;
    std::unique_ptr<ItemRegistry> m_registry;
    std::unique_ptr<ComponentSetLoader> m_setLoader;
    std::string m_filePath;
    Connector* m_newConnector = nullptr;
    std::string m_connectorNumber;
    bool m_connectorStarted = false;
    bool m_pinsChanged = false;
    std::size_t m_subcircuitBuilt = 0;
    std::size_t m_subcircuitBudget = kSubcircuitBudget;
    // Loads under way (a load inside a load shares the outer one's values).
    int m_loads = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_loadCache;

    // Owning, in the order the items entered (so lookups that take the
    // first match do not depend on addresses).
    std::vector<Component*> m_components;
    std::mutex m_mutex;
    std::vector<Connector*> m_connectors;
    std::vector<Node*> m_nodes;
    Component* m_board = nullptr;

    // Not owning.
    std::unordered_map<std::string, Pin*> m_pinMap;
    std::unordered_map<std::string, Pin*> m_loadPinMap;
    // Every id each pin was entered under, so a pin that goes leaves no
    // entry behind.
    std::unordered_map<const Pin*, std::vector<std::string>> m_pinKeys;
    std::unordered_map<std::string, std::string> m_boardIdMap;
    std::unordered_map<std::string, CompBase*> m_idMap;

    int m_historyLimit = 100;
    // The newest kept step; -1 before the first.
    int m_historyIndex = -1;
    std::vector<CompStateChange> m_changeList;
    std::vector<std::vector<CompStateChange>> m_history;

    // Owning: items taken out of the circuit and not yet deleted.
    std::vector<CompBase*> m_removed;

    std::vector<Connector*> m_connectorSnapshot;
    std::vector<Component*> m_componentSnapshot;
    std::vector<Node*> m_nodeSnapshot;
    std::unordered_map<const CompBase*, std::string> m_savedStates;
};

template <class T>
T* Circuit::loadCache()
{
    if (m_loads == 0)
        return nullptr;
    std::shared_ptr<void>& value = m_loadCache[std::type_index(typeid(T))];
    if (!value)
        value = std::make_shared<T>();
    return static_cast<T*>(value.get());
}

// Folder of the running executable and its "data" folder, as UTF-8 texts;
// empty until the first Circuit is built.
extern std::string app_folder;
extern std::string data_folder;

std::string get_app_path();
std::string get_exe_path();
void init_data_folder();
void init_app_folder();
// Where a data file is looked for: beside the file being read (a "data"
// folder), then the application's data folder. Never fails: when nothing
// exists it names the place in the application's data folder (" " before
// any Circuit is built).
std::string find_data_file(const std::string& name);
