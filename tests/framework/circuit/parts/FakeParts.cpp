#include "FakeParts.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "framework/Circuit.h"
#include "framework/ItemClasses.h"
#include "framework/ItemRegistry.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

namespace {

// The construct function of a stand-in class.
template <class Part>
Component* construct(std::string type, std::string id)
{
    // Returns a raw new part; whoever calls the construct function receives it.
    return new Part(std::move(type), std::move(id));
}

// The descriptor of the item type, built through Part.
template <class Part>
std::unique_ptr<ItemDescriptor> describe(const char* type)
{
    return ItemRegistry::describe(type, &construct<Part>);
}

// Each stand-in registers itself as a component class does; the lambdas
// stand for the classes' libraryItem functions.
const ItemClassRegistration resistor("Resistor", [] { return describe<FakeResistor>("Resistor"); });
// Fixed Voltage and Ground share FakeSource, and its constructor tells them apart by item type.
const ItemClassRegistration fixedVoltage("Fixed Voltage", [] { return describe<FakeSource>("Fixed Voltage"); });
const ItemClassRegistration ground("Ground", [] { return describe<FakeSource>("Ground"); });
const ItemClassRegistration push("Push", [] { return describe<FakePush>("Push"); });
const ItemClassRegistration toggleSwitch("Switch", [] { return describe<FakeSwitch>("Switch"); });
const ItemClassRegistration diode("Diode", [] { return describe<FakeDriver>("Diode"); });
const ItemClassRegistration potentiometer("Potentiometer", [] { return describe<FakeDial>("Potentiometer"); });
const ItemClassRegistration probe("Probe", [] { return describe<FakeProbe>("Probe"); });
const ItemClassRegistration andGate("And Gate", [] { return describe<FakeGate>("And Gate"); });
const ItemClassRegistration battery("Battery", [] { return describe<FakeThrowing>("Battery"); });
const ItemClassRegistration rail("Rail", [] { return ItemRegistry::describe("Rail", &FakeFailing::construct); });
const ItemClassRegistration subcircuit("Subcircuit", [] { return describe<FakeSubcircuit>("Subcircuit"); });

}  // namespace

std::vector<std::string>& board_attachments()
{
    // Function-local static: created on first call and shared by every fake subcircuit from then
    // on.
    static std::vector<std::string> attachments;
    return attachments;
}

// --- Resistor ---

FakeResistor::FakeResistor(std::string type, std::string id) : Comp2Pin(std::move(type), id), eResistor(id)
{
    // Binds the resistor's two electrical ends to the component's two pins, in order 0 and 1.
    setEpin(0, m_pin[0]);
    setEpin(1, m_pin[1]);
    propGroup group{"Main",
                    {new doubleProp<FakeResistor>("Resistance", "Resistance", "Ω", this, &FakeResistor::getResistance,
                                                  &FakeResistor::setResistance, 0, "double")},
                    0};
    addPropGroup(group);
}

// --- Sources ---

FakeSource::FakeSource(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    // The pin id is the component id plus -outnod, which is how circuit texts name it, for example
    // Fixed Voltage-1-outnod.
    m_out = new IoPin(getId() + "-outnod", 0, this, IoPin::source);
    m_pin.push_back(m_out);
    // Ground is the same class but starts at 0 V instead of the 5 V member default.
    if (getItemType() == "Ground")
        m_voltage = 0;
    propGroup group{"Main",
                    {new doubleProp<FakeSource>("Voltage", "Voltage", "V", this, &FakeSource::getVoltage,
                                                &FakeSource::setVoltage, 0, "double")},
                    0};
    addPropGroup(group);
    // Needs a live Simulator at construction, because Simulator::self() is used without a null
    // check.
    Simulator::self()->addUpdatable(this);
}

void FakeSource::updateStep()
{
    // exchange(false) reads and clears the request in one step. A value set once is applied once
    // however many steps run, and a request raised after this line waits for the next step.
    if (!Component::changed.exchange(false))
        return;
    // Sets the high level before driving the pin high, so the pin outputs the stored voltage;
    // applied counts these applications.
    m_out->setOutHighV(m_voltage);
    m_out->setOutState(true);
    ++applied;
}

// --- Push, Switch ---

FakePush::FakePush(std::string type, std::string id) : Component(std::move(type), std::move(id)) {}

FakeSwitch::FakeSwitch(std::string type, std::string id) : Component(std::move(type), std::move(id)) {}

// --- Driver ---

FakeDriver::FakeDriver(std::string type, std::string id) : LinkedComponent(std::move(type), std::move(id)) {}

// --- Dial ---

FakeDial::FakeDial(std::string type, std::string id) : Dialed(std::move(type), std::move(id))
{
    // Value is inserted ahead of the dial's own properties, so it comes first in the Main group.
    std::vector<comProperty*> properties = dialProps();
    properties.insert(properties.begin(), new doubleProp<FakeDial>("Value", "Value", "", this, &FakeDial::getValue,
                                                                   &FakeDial::setValue, 0, "double"));
    addPropGroup({"Main", properties, 0});
}

void FakeDial::updateStep()
{
    // valueChanged is read and cleared together, so recomputed counts only the steps that found it
    // set.
    if (valueChanged.exchange(false))
        ++recomputed;
}

// --- Probe ---

namespace {

// One count shared by all probes built during a single load, kept in that load's cache.
struct ProbesOfLoad
{
    int count = 0;
};

}  // namespace

FakeProbe::FakeProbe(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    if (Circuit* circuit = Circuit::self()) {
        // With no circuit, or when loadCache gives null, placeInLoad stays 0. Otherwise the probes
        // of one load are numbered 1, 2, ... in build order.
        if (auto* probes = circuit->loadCache<ProbesOfLoad>())
            placeInLoad = ++probes->count;
    }
    addPropGroup({"Main",
                  {new stringProp<FakeProbe>("voltMes", "voltMes", "V", this, &FakeProbe::getVoltMes,
                                             &FakeProbe::setVoltMes, 0, "string")},
                  0});
}

// --- Gate ---

FakeGate::FakeGate(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    // A single digital input pin, named with the id plus -in0.
    m_pin.push_back(new IoPin(getId() + "-in0", 0, this, IoPin::input));
    addPropGroup(
        {"Main",
         {new stringProp<FakeGate>("label", "Label", "", this, &FakeGate::getLabel, &FakeGate::setLabel, 0, "string"),
          new intProp<FakeGate>("Tpd_ps", "Delay", "", this, &FakeGate::getTpd, &FakeGate::setTpd, 0, "int"),
          new doubleProp<FakeGate>("Voltage", "Voltage", "V", this, &FakeGate::getVoltage, &FakeGate::setVoltage, 0,
                                   "double"),
          new boolProp<FakeGate>("Show_Val", "Show", "", this, &FakeGate::getShowVal, &FakeGate::setShowVal, 0, "bool"),
          new doubleProp<FakeGate>("Dup", "Dup", "", this, &FakeGate::getDup1, &FakeGate::setDup1, 0, "double")},
         0});
    // A second property named Dup in a second group, backed by its own value, so a test can see
    // which of the two a lookup by name reached.
    addPropGroup(
        {"More",
         {new doubleProp<FakeGate>("Dup", "Dup", "", this, &FakeGate::getDup2, &FakeGate::setDup2, 0, "double")},
         0});
}

// --- Failing parts ---

FakeThrowing::FakeThrowing(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    addPropGroup({"Main",
                  {new stringProp<FakeThrowing>("Volt", "Volt", "", this, &FakeThrowing::getVolt,
                                                &FakeThrowing::setVolt, 0, "string")},
                  0});
}

void FakeThrowing::setVolt(std::string text)
{
    // Throws before storing anything, so m_volt keeps its previous text when "boom" is rejected.
    if (text == "boom")
        throw std::runtime_error("cannot take boom");
    m_volt = std::move(text);
}

// The Comp2Pin base is fully built before the check below, so its pins already exist when the
// throw happens.
FakeFailing::FakeFailing(std::string type, std::string id) : Comp2Pin(std::move(type), std::move(id))
{
    // Fails after its pins were registered, as a constructor half-way may.
    if (getId().find("Bad") != std::string::npos)
        throw std::runtime_error("no rail here");
}

Component* FakeFailing::construct(std::string type, std::string id)
{
    // An id with None yields no component, an id with Bad reaches the constructor and throws
    // there, and any other id gives a working rail.
    if (id.find("None") != std::string::npos)
        return nullptr;
    return new FakeFailing(type, id);
}

// --- Subcircuit ---

FakeSubcircuit::FakeSubcircuit(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    // The kind comes with the subcircuit's files; here with its id.
    if (getId().find("Shield") != std::string::npos)
        m_kind = kShield;
    else if (getId().find("Module") != std::string::npos)
        m_kind = kModule;
    else if (getId().find("Board") != std::string::npos)
        m_kind = kBoard;
    // Two gates built here with new, keyed a and b and with ids ending -a and -b; the destructor
    // deletes them.
    mainComps["a"] = new FakeGate("And Gate", getId() + "-a");
    mainComps["b"] = new FakeGate("And Gate", getId() + "-b");
    addPropGroup({"Main",
                  {new intProp<FakeSubcircuit>("Kind", "Kind", "", this, &FakeSubcircuit::getKind,
                                               &FakeSubcircuit::setKind, 0, "int")},
                  0});
}

FakeSubcircuit::~FakeSubcircuit()
{
    // Deletes the gates the constructor created with new; nothing else in mainComps is freed here.
    for (auto& entry : mainComps)
        delete entry.second;
}

Component* FakeSubcircuit::getMainComp(const std::string& id)
{
    // An empty id picks the first entry in key order, which is a. An unknown id makes map::at
    // throw out_of_range, just as an empty id does on an empty map.
    if (id.empty()) {
        if (mainComps.empty())
            throw std::out_of_range("no main component");
        return mainComps.begin()->second;
    }
    return mainComps.at(id);
}

void FakeSubcircuit::connectBoard()
{
    // Each attachment is recorded both in this subcircuit's counter and in the shared order list,
    // so attaching twice shows up twice in both.
    ++boardConnections;
    board_attachments().push_back(getId());
}
