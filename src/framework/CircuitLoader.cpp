// The circuit text loader: a header line with run settings, one "<item"
// line per component, wire or junction, and "<mainCompProps" lines for the
// inner main components of a subcircuit.
//
// Every line is handled on its own: a line that fails is reported (naming
// the item where there is one) and loading goes on with the next line. No
// circuit text can end the process.

#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/Connector.h"
#include "framework/ItemLine.h"
#include "framework/Linkable.h"
#include "framework/Node.h"
#include "framework/Pin.h"
#include "framework/SubcircuitItem.h"
#include "kernel/Simulator.h"
#include "utils/utils.h"

namespace {

// A number that overflows its type is told apart from text that is not a number, so the log can
// say which.
enum class NumberRead { Ok, NotANumber, OutOfRange };

// The leading decimal number of a text (trailing characters are ignored,
// as the standard text conversions do).
template <class T>
NumberRead read_number(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not take a leading '+', so one is skipped. "+12abc" reads as 12 and
    // gives Ok.
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, error] = std::from_chars(begin, end, value);
    // ptr == begin also covers an empty text, which from_chars reports as an invalid argument.
    if (error == std::errc::invalid_argument || ptr == begin)
        return NumberRead::NotANumber;
    if (error == std::errc::result_out_of_range)
        return NumberRead::OutOfRange;
    return NumberRead::Ok;
}

// An unsigned header value within [0, max]; otherwise a log line and false.
bool read_header_value(const std::string& name, const std::string& value, std::uint64_t max, std::uint64_t& out)
{
    std::uint64_t number = 0;
    const NumberRead read = read_number(value, number);
    // Negative text fails the unsigned read as not a number. A value above `max` is reported as
    // out of range, like an overflow.
    if (read == NumberRead::Ok && number <= max) {
        out = number;
        return true;
    }
    std::cerr << "Circuit header: " << name << "=\"" << value << "\" is "
              << (read == NumberRead::NotANumber ? "not a number" : "out of range") << " (0 to " << max
              << "); the default is kept" << std::endl;
    return false;
}

const char* what_of(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is the only way to reach the message inside an exception_ptr. A throw that is
        // not a std::exception gets a fixed text.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown failure";
}

}  // namespace

// The scratch state of one load.
class Circuit::Loader
{
public:
    // The ids of components and junctions already in the circuit start out as taken, so a second
    // load into the same circuit cannot reuse them.
    explicit Loader(Circuit& circuit) : m_circuit(circuit)
    {
        for (Component* comp : circuit.m_components)
            useId(comp);
        for (Node* node : circuit.m_nodes)
            useId(node);
    }

    void run(const std::string& text);

private:
    // workingId is the id after the legacy renames below. `id` keeps the text's own id for log
    // lines.
    struct ItemLine : ItemLineText
    {
        std::string workingId;
    };

    void headerLine(const std::string& line);
    void mainCompLine(const std::string& line);
    void itemLine(const std::string& line);
    void component(ItemLine& item);
    void wire(ItemLine& item);
    void junction(ItemLine& item);
    bool idTaken(const std::string& id, const std::string& type) const;
    void useId(const Component* comp);
    void finish();

    Circuit& m_circuit;
    std::vector<Component*> m_components;
    std::vector<Connector*> m_wires;
    std::vector<Node*> m_junctions;
    std::vector<Linkable*> m_linkers;
    std::vector<SubcircuitItem*> m_boards;
    Component* m_last = nullptr;
    // Ids of the components and junctions of the circuit, probes aside.
    std::unordered_set<std::string> m_usedIds;
};

void Circuit::loadCircuit(const std::string& text)
{
    // An empty text builds nothing and only logs.
    if (text.empty())
        std::cerr << " file is emty !" << std::endl;
    else
        parseCircuitText(text);
    std::cout << "Circuit Loaded: " << std::endl;
}

// Marks a load under way: the outermost one begins and ends with an empty
// load cache.
class Circuit::LoadScope
{
public:
    explicit LoadScope(Circuit& circuit) : m_circuit(circuit)
    {
        // Nested loads share one cache. Only the outermost scope clears it, both when entering and
        // when leaving.
        if (m_circuit.m_loads++ == 0)
            m_circuit.m_loadCache.clear();
    }
    ~LoadScope()
    {
        if (--m_circuit.m_loads == 0)
            m_circuit.m_loadCache.clear();
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    Circuit& m_circuit;
};

void Circuit::parseCircuitText(const std::string& text)
{
    // Pins of an earlier load stay in the circuit's pin map, but this map holds only the pins this
    // load builds.
    m_loadPinMap.clear();
    m_subcircuitBuilt = 0;
    // The scope is made before the loader and destroyed after it, so the cache lives through the
    // loader's finish step.
    LoadScope scope(*this);
    Loader loader(*this);
    loader.run(text);
}

void Circuit::Loader::run(const std::string& text)
{
    std::size_t start = 0;
    // Using <= makes the last piece after the final newline a line of its own. "a\nb" gives "a"
    // and "b"; "a\n" gives "a" and "", then start passes the end.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        try {
            // The length tests keep the start and end trims of the header and mainCompProps
            // readers inside the line.
            if (line.size() > 7 && starts_with(line, "<circuit"))
                headerLine(line);
            else if (line.size() > 13 && line.find("<mainCompProps") != std::string::npos)
                mainCompLine(line);
            else if (starts_with(line, "<item"))
                itemLine(line);
        } catch (...) {
            // A failing line is logged and skipped, and the next line is still read.
            std::cerr << "ERROR: circuit text line skipped: " << what_of(std::current_exception()) << std::endl;
        }
    }
    // Links, wires joining the circuit, junction checks and boards wait until every line has been
    // read.
    finish();
}

void Circuit::Loader::headerLine(const std::string& line)
{
    // "<circuit " and the two closing characters (" >") are not read.
    if (line.size() < 11)
        return;
    // The 9 characters of "<circuit " and the last two characters are cut, leaving the
    // name="value" pieces split at spaces.
    const std::string body = line.substr(9, line.size() - 11);
    Simulator& sim = *m_circuit.m_simulator;

    for (const std::string& piece : split_string(body, ' ')) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = piece.substr(0, equals);
        // Between the opening quote and the last character (the closing one).
        const std::size_t first = equals + 2;
        const std::size_t last = piece.size() - 1;
        const std::string value = first <= last ? piece.substr(first, last - first) : std::string();

        std::uint64_t number = 0;
        if (name == "stepSpeed") {
            // The bound is int's maximum because the value is then cast to int.
            if (read_header_value(name, value, static_cast<std::uint64_t>(std::numeric_limits<int>::max()), number))
                sim.setSpeed(Simulator::speedFromSetting(static_cast<int>(number)));
        } else if (name == "NLsteps") {
            if (read_header_value(name, value, std::numeric_limits<std::uint32_t>::max(), number))
                sim.setNlLimit(static_cast<std::uint32_t>(number));
        } else if (name == "reaStep") {
            if (read_header_value(name, value, std::numeric_limits<std::uint64_t>::max(), number))
                sim.getClock().setPeriod(number);
        } else if (name == "currentModelEnable") {
            // Any value other than exactly "true" turns the current model off.
            sim.setCurrentModelEnable(value == "true");
        } else if (name == "rev") {
            // An empty rev returns from the whole header, so pieces after it are not read.
            if (value.empty())
                return;
            int revision = 0;
            // Only a rev outside int's range is reported. Nothing else reads `revision`.
            if (read_number(value, revision) == NumberRead::OutOfRange)
                std::cerr << "Out of range: " << value << " is out of the range for an int" << std::endl;
        }
    }
}

void Circuit::Loader::mainCompLine(const std::string& line)
{
    // A mainCompProps line applies only when the line just before built a subcircuit. Otherwise it
    // is ignored.
    auto* subcircuit = dynamic_cast<SubcircuitItem*>(m_last);
    if (!subcircuit)
        return;
    // An unknown id from getMainComp surfaces as std::out_of_range. It is turned into null so the
    // line can log and stop.
    auto mainComp = [subcircuit](const std::string& id) -> Component* {
        try {
            return subcircuit->getMainComp(id);
        } catch (const std::out_of_range&) {
            return nullptr;
        }
    };
    // Properties before any MainCompId go to the default main component, found with an empty id.
    Component* target = mainComp("");
    if (!target)
        return;

    std::string key;
    // A token ending in '=' names the key (leading space and tag name stripped). The next plain
    // token is its value. Tokens ending in '/' or '>' close the tag.
    for (const std::string& token : split_at_quotes(line)) {
        if (ends_with(token, "=")) {
            key = token.substr(0, token.size() - 1);
            if (starts_with(key, " "))
                key.erase(0, 1);
            if (starts_with(key, "<mainCompProps "))
                key.erase(0, std::string("<mainCompProps ").size());
            continue;
        }
        if (ends_with(token, "/") || ends_with(token, ">"))
            continue;
        // MainCompId switches the target for the pairs that follow. An unknown id ends the line.
        if (key == "MainCompId") {
            target = mainComp(token);
            if (!target) {
                std::cerr << "ERROR: Could not create Main Component:" << token << std::endl;
                return;
            }
        } else if (target) {
            target->setPropStr(key, token);
        }
        key.clear();
    }
}

void Circuit::Loader::itemLine(const std::string& line)
{
    ItemLine item;
    // The parsed fields are copied into the loader's line type. workingId starts equal to the
    // text's id.
    static_cast<ItemLineText&>(item) = read_item_line(line);
    item.workingId = item.id;

    if (item.type.empty()) {
        std::cerr << "ERROR: Component with no type:" << item.label << " " << item.id << std::endl;
        return;
    }
    if (item.type == "Connector") {
        wire(item);
        return;
    }
    if (item.type == "Node") {
        junction(item);
        return;
    }

    // Item types of older circuit texts.
    if (item.type == "Arduino") {
        item.type = "Subcircuit";
        const std::size_t at = item.workingId.find("Arduino ");
        if (at != std::string::npos)
            item.workingId.erase(0, at + 8);
    } else if (item.type == "AVR") {
        item.type = "MCU";
        item.workingId = remove_substring(item.workingId, "at");
    } else if (item.type == "PIC") {
        item.type = "MCU";
        item.workingId = remove_substring(item.workingId, "pic");
        const std::size_t p = item.workingId.find('p');
        if (p != std::string::npos)
            item.workingId.insert(p, "p");
    } else if (item.type == "Frequencimeter") {
        item.type = "FreqMeter";
    }

    try {
        // Failures while building are caught here so the log names the item's type and id.
        component(item);
    } catch (...) {
        std::cerr << "ERROR Creating Component: " << item.type << " " << item.id << ": "
                  << what_of(std::current_exception()) << std::endl;
    }
}

// A component or junction id may be used once, except by a probe, which
// takes the id of the part it measures (its sample names are pin ids).
bool Circuit::Loader::idTaken(const std::string& id, const std::string& type) const
{
    return type != "Probe" && m_usedIds.count(id) != 0;
}

void Circuit::Loader::useId(const Component* comp)
{
    if (comp->getItemType() != "Probe")
        m_usedIds.insert(comp->getId());
}

void Circuit::Loader::component(ItemLine& item)
{
    // Checked before createItem because storing in createItem overwrites the id map. A repeated id
    // would otherwise take the earlier item's entry.
    if (idTaken(item.workingId, item.type)) {
        std::cerr << "ERROR Creating Component: " << item.type << " " << item.id << ": the id is already in use"
                  << std::endl;
        return;
    }
    // With store set, an unknown type still enters the id, with no item behind it.
    Component* comp = m_circuit.createItem(item.type, item.workingId, true);
    if (!comp) {
        std::cerr << "ERROR Creating Component: " << item.type << " " << item.id << std::endl;
        return;
    }
    // Owned by the load from here on, whatever happens to the rest of the
    // line.
    m_components.push_back(comp);
    // mainCompProps lines that follow apply to this component.
    m_last = comp;
    useId(comp);

    if (item.type == "Subcircuit") {
        if (auto* subcircuit = dynamic_cast<SubcircuitItem*>(comp)) {
            // Subcircuits of kinds above kBoard are attached to their board in finish, after all
            // lines are read.
            if (subcircuit->getSubcKind() > SubcircuitItem::kBoard)
                m_boards.push_back(subcircuit);
        }
    }

    // The label comes from the line's own field, not from the property list.
    comp->setPropStr("label", item.label);

    // The properties are set once in group order. The loop then sets each one again by name, and a
    // refusal is retried under its legacy name.
    set_props_in_group_order(*comp, item.properties);

    for (const auto& entry : item.properties.entries()) {
        if (comp->setPropStr(entry.first, entry.second))
            continue;
        std::string name = entry.first;
        std::string value = entry.second;
        // The old delay in ns becomes picoseconds: "5" becomes Tpd_ps "5000".
        if (name == "Propagation_Delay_ns") {
            name = "Tpd_ps";
            value += "000";
        } else {
            rename_legacy_property(name);
        }
        // The same attribute again would only repeat what the first call
        // refused (and logged).
        if (name != entry.first)
            comp->setPropStr(name, value);
    }

    // Links need every component of the load, so they are made in finish.
    if (comp->linker) {
        if (auto* linkable = dynamic_cast<Linkable*>(comp); linkable && linkable->hasLinks())
            m_linkers.push_back(linkable);
    }
    std::cout << "Creating Component: " << item.type << " " << item.id << std::endl;
}

void Circuit::Loader::wire(ItemLine& item)
{
    // Pins are looked up in this load's map first, then in the circuit's map from earlier loads.
    const std::string startId = item.properties.get("startpinid");
    const std::string endId = item.properties.get("endpinid");
    auto loadPin = [this](const std::string& id) -> Pin* {
        auto found = m_circuit.m_loadPinMap.find(id);
        return found == m_circuit.m_loadPinMap.end() ? nullptr : found->second;
    };
    Pin* start = loadPin(startId);
    Pin* end = loadPin(endId);

    if (!start || !end)
        std::cerr << "The pinid of " << startId << " or " << endId << " does not exist !" << std::endl;
    // A pin of an earlier load is still found in the circuit's pin map.
    if (!start && !(start = m_circuit.getPin(startId)))
        std::cerr << "The startpinid of " << startId << " does not exist !" << std::endl;
    if (!end && !(end = m_circuit.getPin(endId)))
        std::cerr << "The endpinid of " << endId << " does not exist !" << std::endl;

    bool refused = false;
    // A pin already holding a wire refuses a second one. Either side refused drops the whole wire.
    if (!start || start->getConnector()) {
        std::cerr << "ERROR: null startpin in Connector " << item.id << " " << startId << std::endl;
        refused = true;
    }
    if (!end || end->getConnector()) {
        std::cerr << "ERROR: null endpin in Connector " << item.id << " " << endId << std::endl;
        refused = true;
    }
    if (refused)
        return;

    // A wire without an id is named "connector-" followed by the circuit's current connector
    // number.
    if (item.workingId.empty())
        item.workingId = "connector-" + m_circuit.m_connectorNumber;
    m_wires.push_back(new Connector(item.type, item.workingId, start, end));
}

void Circuit::Loader::junction(ItemLine& item)
{
    try {
        // A junction without a Num field gets 3 pins.
        int count = 3;
        const std::string* num = item.properties.find("Num");
        if (num && !num->empty()) {
            // A junction joins at least two wires; the bound keeps a bad
            // count from building thousands of pins.
            if (read_number(*num, count) != NumberRead::Ok || count < 2 || count > 64)
                throw std::invalid_argument("Num \"" + *num + "\" of " + item.id + " is not a pin count from 2 to 64");
        }
        if (idTaken(item.workingId, item.type))
            throw std::invalid_argument("the id " + item.workingId + " is already in use");
        auto* node = new Node(item.type, item.workingId, static_cast<std::uint16_t>(count));
        m_junctions.push_back(node);
        // The junction enters the id map directly. The idTaken test above keeps it from replacing
        // a component's entry.
        m_circuit.m_idMap[item.workingId] = node;
        useId(node);
    } catch (...) {
        std::cerr << "Error creating Node: " << what_of(std::current_exception()) << std::endl;
    }
}

void Circuit::Loader::finish()
{
    // Links are made from this load's components only, before they join the circuit's list.
    for (Linkable* linker : m_linkers) {
        try {
            linker->createLinks(m_components);
        } catch (...) {
            std::cerr << "ERROR: links not created: " << what_of(std::current_exception()) << std::endl;
        }
    }

    // Items join the circuit only here. addConnector skips a wire that is already in the set.
    for (Component* comp : m_components)
        m_circuit.m_components.push_back(comp);
    for (Node* node : m_junctions)
        m_circuit.m_nodes.push_back(node);
    for (Connector* connector : m_wires)
        m_circuit.addConnector(connector);

    for (Node* node : m_junctions) {
        try {
            // Junctions are checked only after every wire of the load is in the circuit's set.
            node->checkRemove();
        } catch (...) {
            std::cerr << "ERROR: junction " << node->getId() << ": " << what_of(std::current_exception()) << std::endl;
        }
    }
    for (SubcircuitItem* board : m_boards) {
        try {
            // Boards attach last, once all links and junction checks are done. A failing board
            // does not stop the others.
            board->connectBoard();
        } catch (...) {
            std::cerr << "ERROR: board not attached: " << what_of(std::current_exception()) << std::endl;
        }
    }
}
