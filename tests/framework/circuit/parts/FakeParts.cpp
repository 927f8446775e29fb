#include "FakeParts.h"

#include <stdexcept>

#include "framework/ItemClasses.h"
#include "framework/ItemRegistry.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

namespace {

const ItemClassRegistration resistor("Resistor", &FakeResistor::libraryItem);
const ItemClassRegistration fixedVoltage("Fixed Voltage", &FakeSource::libraryItem);
const ItemClassRegistration ground("Ground", &FakeSource::groundItem);
const ItemClassRegistration push("Push", &FakePush::libraryItem);
const ItemClassRegistration toggleSwitch("Switch", &FakeSwitch::libraryItem);
const ItemClassRegistration diode("Diode", &FakeDriver::libraryItem);
const ItemClassRegistration potentiometer("Potentiometer", &FakeDial::libraryItem);
const ItemClassRegistration probe("Probe", &FakeProbe::libraryItem);
const ItemClassRegistration andGate("And Gate", &FakeGate::libraryItem);
const ItemClassRegistration battery("Battery", &FakeThrowing::libraryItem);
const ItemClassRegistration rail("Rail", &FakeFailing::libraryItem);
const ItemClassRegistration subcircuit("Subcircuit", &FakeSubcircuit::libraryItem);

}  // namespace

std::vector<std::string>& board_attachments()
{
    static std::vector<std::string> attachments;
    return attachments;
}

// --- Resistor ---

FakeResistor::FakeResistor(std::string type, std::string id)
    : Comp2Pin(std::move(type), id), eResistor(id)
{
    setEpin(0, m_pin[0]);
    setEpin(1, m_pin[1]);
    propGroup group{"Main",
                    {new doubleProp<FakeResistor>("Resistance", "Resistance", "Ω", this,
                                                  &FakeResistor::getResistance, &FakeResistor::setResistance, 0,
                                                  "double")},
                    0};
    addPropGroup(group);
}

Component* FakeResistor::construct(std::string type, std::string id)
{
    return new FakeResistor(type, id);
}

std::unique_ptr<ItemDescriptor> FakeResistor::libraryItem()
{
    return ItemRegistry::describe("Resistor", &FakeResistor::construct);
}

// --- Sources ---

FakeSource::FakeSource(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    m_out = new IoPin(getId() + "-outnod", 0, this, IoPin::source);
    m_pin.push_back(m_out);
    if (getItemType() == "Ground")
        m_voltage = 0;
    propGroup group{"Main",
                    {new doubleProp<FakeSource>("Voltage", "Voltage", "V", this, &FakeSource::getVoltage,
                                                &FakeSource::setVoltage, 0, "double")},
                    0};
    addPropGroup(group);
    Simulator::self()->addUpdatable(this);
}

void FakeSource::updateStep()
{
    if (!Component::changed.exchange(false))
        return;
    m_out->setOutHighV(m_voltage);
    m_out->setOutState(true);
    ++applied;
}

Component* FakeSource::construct(std::string type, std::string id)
{
    return new FakeSource(type, id);
}

std::unique_ptr<ItemDescriptor> FakeSource::libraryItem()
{
    return ItemRegistry::describe("Fixed Voltage", &FakeSource::construct);
}

std::unique_ptr<ItemDescriptor> FakeSource::groundItem()
{
    return ItemRegistry::describe("Ground", &FakeSource::construct);
}

// --- Push, Switch ---

FakePush::FakePush(std::string type, std::string id) : Component(std::move(type), std::move(id)) {}

Component* FakePush::construct(std::string type, std::string id)
{
    return new FakePush(type, id);
}

std::unique_ptr<ItemDescriptor> FakePush::libraryItem()
{
    return ItemRegistry::describe("Push", &FakePush::construct);
}

FakeSwitch::FakeSwitch(std::string type, std::string id) : Component(std::move(type), std::move(id)) {}

Component* FakeSwitch::construct(std::string type, std::string id)
{
    return new FakeSwitch(type, id);
}

std::unique_ptr<ItemDescriptor> FakeSwitch::libraryItem()
{
    return ItemRegistry::describe("Switch", &FakeSwitch::construct);
}

// --- Driver ---

FakeDriver::FakeDriver(std::string type, std::string id) : LinkedComponent(std::move(type), std::move(id)) {}

Component* FakeDriver::construct(std::string type, std::string id)
{
    return new FakeDriver(type, id);
}

std::unique_ptr<ItemDescriptor> FakeDriver::libraryItem()
{
    return ItemRegistry::describe("Diode", &FakeDriver::construct);
}

// --- Dial ---

FakeDial::FakeDial(std::string type, std::string id) : Dialed(std::move(type), std::move(id))
{
    std::vector<comProperty*> properties = dialProps();
    properties.insert(properties.begin(), new doubleProp<FakeDial>("Value", "Value", "", this, &FakeDial::getValue,
                                                                    &FakeDial::setValue, 0, "double"));
    addPropGroup({"Main", properties, 0});
}

void FakeDial::updateStep()
{
    if (valueChanged.exchange(false))
        ++recomputed;
}

Component* FakeDial::construct(std::string type, std::string id)
{
    return new FakeDial(type, id);
}

std::unique_ptr<ItemDescriptor> FakeDial::libraryItem()
{
    return ItemRegistry::describe("Potentiometer", &FakeDial::construct);
}

// --- Probe ---

FakeProbe::FakeProbe(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    addPropGroup({"Main",
                  {new stringProp<FakeProbe>("voltMes", "voltMes", "V", this, &FakeProbe::getVoltMes,
                                             &FakeProbe::setVoltMes, 0, "string")},
                  0});
}

Component* FakeProbe::construct(std::string type, std::string id)
{
    return new FakeProbe(type, id);
}

std::unique_ptr<ItemDescriptor> FakeProbe::libraryItem()
{
    return ItemRegistry::describe("Probe", &FakeProbe::construct);
}

// --- Gate ---

FakeGate::FakeGate(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    m_pin.push_back(new IoPin(getId() + "-in0", 0, this, IoPin::input));
    addPropGroup({"Main",
                  {new stringProp<FakeGate>("label", "Label", "", this, &FakeGate::getLabel, &FakeGate::setLabel, 0,
                                            "string"),
                   new intProp<FakeGate>("Tpd_ps", "Delay", "", this, &FakeGate::getTpd, &FakeGate::setTpd, 0,
                                         "int"),
                   new doubleProp<FakeGate>("Voltage", "Voltage", "V", this, &FakeGate::getVoltage,
                                            &FakeGate::setVoltage, 0, "double"),
                   new boolProp<FakeGate>("Show_Val", "Show", "", this, &FakeGate::getShowVal, &FakeGate::setShowVal,
                                          0, "bool"),
                   new doubleProp<FakeGate>("Dup", "Dup", "", this, &FakeGate::getDup1, &FakeGate::setDup1, 0,
                                            "double")},
                  0});
    addPropGroup({"More",
                  {new doubleProp<FakeGate>("Dup", "Dup", "", this, &FakeGate::getDup2, &FakeGate::setDup2, 0,
                                            "double")},
                  0});
}

Component* FakeGate::construct(std::string type, std::string id)
{
    return new FakeGate(type, id);
}

std::unique_ptr<ItemDescriptor> FakeGate::libraryItem()
{
    return ItemRegistry::describe("And Gate", &FakeGate::construct);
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
    if (text == "boom")
        throw std::runtime_error("cannot take boom");
    m_volt = std::move(text);
}

Component* FakeThrowing::construct(std::string type, std::string id)
{
    return new FakeThrowing(type, id);
}

std::unique_ptr<ItemDescriptor> FakeThrowing::libraryItem()
{
    return ItemRegistry::describe("Battery", &FakeThrowing::construct);
}

FakeFailing::FakeFailing(std::string type, std::string id) : Comp2Pin(std::move(type), std::move(id))
{
    // Fails after its pins were registered, as a constructor half-way may.
    if (getId().find("Bad") != std::string::npos)
        throw std::runtime_error("no rail here");
}

Component* FakeFailing::construct(std::string type, std::string id)
{
    if (id.find("None") != std::string::npos)
        return nullptr;
    return new FakeFailing(type, id);
}

std::unique_ptr<ItemDescriptor> FakeFailing::libraryItem()
{
    return ItemRegistry::describe("Rail", &FakeFailing::construct);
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
    mainComps["a"] = new FakeGate("And Gate", getId() + "-a");
    mainComps["b"] = new FakeGate("And Gate", getId() + "-b");
    addPropGroup({"Main",
                  {new intProp<FakeSubcircuit>("Kind", "Kind", "", this, &FakeSubcircuit::getKind,
                                               &FakeSubcircuit::setKind, 0, "int")},
                  0});
}

FakeSubcircuit::~FakeSubcircuit()
{
    for (auto& entry : mainComps)
        delete entry.second;
}

Component* FakeSubcircuit::getMainComp(const std::string& id)
{
    if (id.empty()) {
        if (mainComps.empty())
            throw std::out_of_range("no main component");
        return mainComps.begin()->second;
    }
    return mainComps.at(id);
}

Component* FakeSubcircuit::construct(std::string type, std::string id)
{
    return new FakeSubcircuit(type, id);
}

std::unique_ptr<ItemDescriptor> FakeSubcircuit::libraryItem()
{
    return ItemRegistry::describe("Subcircuit", &FakeSubcircuit::construct);
}

void FakeSubcircuit::connectBoard()
{
    ++boardConnections;
    board_attachments().push_back(getId());
}
