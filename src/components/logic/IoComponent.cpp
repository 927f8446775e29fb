/*
 * Base of the digital devices. It builds pins from descriptors or counts, drives outputs from a
 * 32-bit word, and has family setters that push each value into every pin. Pins are kept as raw
 * pointers in three lists; actions that touch every pin go through forEachPin, in input, output,
 * then other order. An output change goes from m_nextOutWord to m_outWord in updateOutputs, and
 * driveOutWord schedules bit i onto output pin i. The value setters compare with the stored value,
 * store it, then write the pins, pausing a run when the write re-stamps.
 */
#include "components/logic/IoComponent.h"

#include <algorithm>
#include <optional>

#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// The bounded output edge time of a pin: 1.25 x the family's time in ps.
std::uint64_t pin_edge_time(double familyPs)
{
    // Example: a family time of 4000 ps gives 5000 ps; any fraction is cut off by the cast.
    return static_cast<std::uint64_t>(1.25 * familyPs);
}

}  // namespace

IoComponent::IoComponent(std::string type, std::string id) : Component(std::move(type), std::move(id)), LogicFamily() {}

IoComponent::~IoComponent() = default;

std::vector<Pin*> IoComponent::getPins()
{
    std::vector<Pin*> pins;
    // The reserve covers all three lists, so the vector never grows while it is filled.
    pins.reserve(m_inPins.size() + m_outPins.size() + m_otherPins.size());
    forEachPin([&pins](IoPin* pin) { pins.push_back(pin); });
    return pins;
}

void IoComponent::remove()
{
    // Pins come off their wires before the component's own removal runs.
    forEachPin([](IoPin* pin) { pin->removeConnector(); });
    Component::remove();
}

// --- Pins ---

IoPin* IoComponent::createPin(const std::string& descriptor, const std::string& pinId)
{
    // Only a leading "I" makes an input; an empty descriptor or any other letter gives an output.
    const int mode = !descriptor.empty() && descriptor[0] == 'I' ? IoPin::input : IoPin::output;
    auto* pin = new IoPin(pinId, 0, this, mode);
    // Example: "IL01D" reaches initPin as "L01D". An empty descriptor is passed on unchanged.
    initPin(pin, descriptor.empty() ? descriptor : descriptor.substr(1));
    return pin;
}

void IoComponent::initPin(IoPin* pin, std::string text)
{
    // Side letter and position are read and dropped: the position must
    // start with a number, as in every descriptor of the devices.
    text.erase(0, 1);
    // "01D" yields 1 from "01". std::stoi throws std::invalid_argument if the text does not start
    // with a number.
    static_cast<void>(std::stoi(text.substr(0, 2)));
    applyFamily(pin);
}

void IoComponent::applyFamily(IoPin* pin)
{
    // The values come from the stored fields, so a pin built after any setter call gets the latest
    // values.
    pin->setInputHighV(m_inpHighV);
    pin->setInputLowV(m_inpLowV);
    pin->setInputImp(m_inpImp);
    pin->setOutHighV(m_outHighV);
    pin->setOutLowV(m_outLowV);
    pin->setOutputImp(m_outImp);
}

bool IoComponent::setNumInputs(int count, const std::string& label, int start, int number)
{
    return setNumPins(m_inPins, count, label, start, false, number);
}

bool IoComponent::setNumOutputs(int count, const std::string& label, int start, int number)
{
    return setNumPins(m_outPins, count, label, start, true, number);
}

bool IoComponent::setNumPins(std::vector<IoPin*>& list, int count, const std::string&, int start, bool out, int number)
{
    // A negative count is refused before anything changes; a count of 0 leaves the list empty.
    if (!accept_at_least(Component::getId(), out ? "outputs" : "inputs", count, 0))
        return false;
    // The run stops before any pin is deleted.
    Simulator::stopCurrentRun();

    // The old pins go with their wires before the new ones take their ids:
    // no pin is left behind as an element, and no id names two pins.
    deletePins(list, static_cast<int>(list.size()));

    const std::string base = Component::getId() + (out ? "-out" : "-in");
    const int mode = out ? IoPin::output : IoPin::input;
    // deletePins left the list empty, so this makes count null slots that the loop fills.
    list.resize(static_cast<std::size_t>(count), nullptr);
    for (int n = 0; n < count; ++n) {
        // Example: outputs of "a1" with start 0, number 11 and count 2 get "a1-out11" and
        // "a1-out12". With start -1 every pin is "a1-out".
        const std::string pinId = start >= 0 ? base + std::to_string(number) : base;
        auto* pin = new IoPin(pinId, n, this, mode);
        list[static_cast<std::size_t>(n)] = pin;
        applyFamily(pin);
        // New pins take the stored inversion, so a rebuild keeps the setting.
        if (out ? m_invertOutputs : m_invertInputs)
            pin->setInverted(true);
        if (start >= 0) {
            ++start;
            ++number;
        }
    }
    // Pull-ups are written again into both lists, so new pins get them too.
    setInPullups(m_inpPullups);
    setOutPullups(m_outPullups);
    return true;
}

void IoComponent::deletePins(std::vector<IoPin*>& list, int n)
{
    const int size = static_cast<int>(list.size());
    // n is clamped to 0..size. Example: size 3 and n 5 give m 3, so indices 2, 1, 0 are deleted
    // and the list ends empty.
    const int m = std::min(std::max(n, 0), size);
    for (int i = size - 1; i >= size - m; --i)
        deletePin(list[static_cast<std::size_t>(i)]);
    list.resize(static_cast<std::size_t>(size - m));
}

// --- Output words ---

void IoComponent::updateOutputs()
{
    // An unchanged word schedules nothing on the pins.
    if (m_nextOutWord == m_outWord)
        return;
    m_outWord = m_nextOutWord;
    driveOutWord();
}

void IoComponent::driveOutWord()
{
    // The word has 32 bits, and shifting a 32-bit value by 32 or more is undefined, so extra
    // outputs are never driven.
    const std::size_t count = std::min<std::size_t>(m_outPins.size(), kMaxOutputs);
    for (std::size_t i = 0; i < count; ++i)
        m_outPins[i]->scheduleState((m_outWord >> i) & 1u, 0);
}

void IoComponent::resetOutputs()
{
    for (IoPin* pin : m_outPins) {
        // Each pin is taken out of high impedance and set low.
        pin->setStateZ(false);
        pin->setOutState(false);
    }
    m_outWord = 0;
    m_nextOutWord = 0;
    // Both queues are cleared, so no stale word or time is left for runOutQueue to apply.
    m_outQueue.clear();
    m_outTimeQueue.clear();
}

void IoComponent::runOutQueue()
{
    if (m_outQueue.empty())
        return;
    // A word and its due time are taken as a pair from the fronts of the two queues.
    m_outWord = m_outQueue.front();
    m_outQueue.pop_front();
    if (!m_outTimeQueue.empty()) {
        const std::uint64_t due = m_outTimeQueue.front();
        m_outTimeQueue.pop_front();
        Simulator* sim = Simulator::self();
        auto* element = dynamic_cast<eElement*>(this);
        // addEvent is given a time relative to now: due 1500 at sim time 1000 gives 500. A
        // component that is not an eElement just drives the word.
        if (sim && element)
            sim->addEvent(due - sim->getSimTime(), element);
    }
    driveOutWord();
}

// --- Family setters that reach the pins ---

void IoComponent::setSupplyV(double volts)
{
    // A negative supply is stored as 0 before the family is updated.
    m_supply = volts < 0 ? 0 : volts;
    updateFamily();
}

bool IoComponent::storeInPins(double& field, double value, void (IoPin::*write)(double), bool restamps)
{
    // The comparison is exact, so repeating a value writes no pins and starts no pause.
    if (value == field)
        return false;
    field = value;
    // The pause exists only when the write re-stamps, and it lasts until the function returns, so
    // it covers every pin write.
    std::optional<SimPause> pause;
    if (restamps)
        pause.emplace();
    forEachPin([value, write](IoPin* pin) { (pin->*write)(value); });
    return true;
}

void IoComponent::setInputHighV(double volts)
{
    // The high threshold is capped at the supply; the family's own setter runs only when the value
    // changed.
    const double v = std::min(volts, m_supply);
    if (storeInPins(m_inpHighV, v, &IoPin::setInputHighV, false))
        LogicFamily::setInputHighV(v);
}

void IoComponent::setInputLowV(double volts)
{
    // The low threshold and the output low level are floored at 0.
    const double v = std::max(volts, 0.0);
    if (storeInPins(m_inpLowV, v, &IoPin::setInputLowV, false))
        LogicFamily::setInputLowV(v);
}

void IoComponent::setOutHighV(double volts)
{
    const double v = std::min(volts, m_supply);
    if (storeInPins(m_outHighV, v, &IoPin::setOutHighV, false))
        LogicFamily::setOutHighV(v);
}

void IoComponent::setOutLowV(double volts)
{
    const double v = std::max(volts, 0.0);
    if (storeInPins(m_outLowV, v, &IoPin::setOutLowV, false))
        LogicFamily::setOutLowV(v);
}

void IoComponent::setInputImped(double ohms)
{
    // The floor keeps the impedance positive; this write re-stamps, so the run is paused.
    storeInPins(m_inpImp, std::max(ohms, 1e-14), &IoPin::setInputImp, true);
}

void IoComponent::setOutImped(double ohms)
{
    storeInPins(m_outImp, std::max(ohms, 1e-14), &IoPin::setOutputImp, true);
}

void IoComponent::setRiseTime(double seconds)
{
    // The family setter runs first so that m_riseTime holds the new time read for each output pin.
    LogicFamily::setRiseTime(seconds);
    for (IoPin* pin : m_outPins)
        pin->setRiseTime(pin_edge_time(m_riseTime));
}

void IoComponent::setFallTime(double seconds)
{
    LogicFamily::setFallTime(seconds);
    for (IoPin* pin : m_outPins)
        pin->setFallTime(pin_edge_time(m_fallTime));
}

void IoComponent::setInPullups(double value)
{
    // The value is stored and the run paused even when the value is unchanged.
    m_inpPullups = value;
    SimPause pause;
    for (IoPin* pin : m_inPins)
        pin->setPullup(value != 0);
}

void IoComponent::setOutPullups(double value)
{
    m_outPullups = value;
    SimPause pause;
    for (IoPin* pin : m_outPins)
        pin->setPullup(value != 0);
}

void IoComponent::setInvertInputs(bool invert)
{
    m_invertInputs = invert;
    SimPause pause;
    for (IoPin* pin : m_inPins)
        pin->setInverted(invert);
}

void IoComponent::setInvertOutputs(bool invert)
{
    m_invertOutputs = invert;
    SimPause pause;
    for (IoPin* pin : m_outPins)
        pin->setInverted(invert);
}

void IoComponent::setOpenCollector(bool open)
{
    // An unchanged value returns before any pause.
    if (open == m_openCollector)
        return;
    m_openCollector = open;
    SimPause pause;
    // Each output pin switches between open-collector and push-pull output mode.
    for (IoPin* pin : m_outPins)
        pin->setPinMode(open ? IoPin::openCo : IoPin::output);
}

bool IoComponent::setOenImped(double ohms)
{
    // Values of 0 and below are refused before anything is stored.
    if (!accept_above(Component::getId(), "Oen_Imped", ohms, 0))
        return false;
    m_oenImped = ohms;
    SimPause pause;
    // Pins in all three lists take the new open impedance.
    forEachPin([ohms](IoPin* pin) { pin->setOpenImp(ohms); });
    return true;
}

// --- Property lists ---

void IoComponent::addElectricAndTiming(std::vector<comProperty*> electric)
{
    // Electric is declared before Timing.
    addPropGroup({"Electric", std::move(electric), 0}, true);
    addPropGroup({"Timing", getTimingProps(), 0}, true);
}

std::string IoComponent::familyListText()
{
    std::string text;
    // Example: names A and B give "A,B"; no names give an empty string.
    for (const std::string& name : getFamilyNames("")) {
        if (!text.empty())
            text += ",";
        text += name;
    }
    return text;
}

std::vector<comProperty*> IoComponent::getInputProps()
{
    using T = IoComponent;
    // The joined family names go in the slot where the other properties put their unit.
    return {
        new stringProp<T>("Family", "Logic Family", familyListText(), this, &LogicFamily::getFamily,
                          &LogicFamily::setFamily, 0, "enum"),
        new doubleProp<T>("SupplyV", "Supply Voltage", "V", this, &LogicFamily::getSupplyV, &T::setSupplyV, 0,
                          "double"),
        new comProperty("", "Inputs:", "", "", 0),
        new doubleProp<T>("Input_High_V", "Low to High Threshold", "V", this, &LogicFamily::getInputHighV,
                          &T::setInputHighV, 0, "double"),
        new doubleProp<T>("Input_Low_V", "High to Low Threshold", "V", this, &LogicFamily::getInputLowV,
                          &T::setInputLowV, 0, "double"),
        new doubleProp<T>("Input_Imped", "Input Impedance", "MΩ", this, &LogicFamily::getInputImped, &T::setInputImped,
                          0, "double"),
        new doubleProp<T>("InPullups", "Input pullups", "Ω", this, &LogicFamily::getInPullups, &T::setInPullups, 2,
                          "double"),
    };
}

std::vector<comProperty*> IoComponent::getOutputProps()
{
    using T = IoComponent;
    // The first entry, with an empty id and the text "Outputs:", opens the list.
    return {
        new comProperty("", "Outputs:", "", "", 0),
        new doubleProp<T>("Out_High_V", "Output High Voltage", "V", this, &LogicFamily::getOutHighV, &T::setOutHighV, 0,
                          "double"),
        new doubleProp<T>("Out_Low_V", "Output Low Voltage", "V", this, &LogicFamily::getOutLowV, &T::setOutLowV, 0,
                          "double"),
        new doubleProp<T>("Out_Imped", "Output Impedance", "Ω", this, &LogicFamily::getOutImped, &T::setOutImped, 0,
                          "double"),
        new doubleProp<T>("Oen_Imped", "Output Z Impedance", "Ω", this, &T::getOenImped, &T::setOenImped, 0, "double"),
    };
}

std::vector<comProperty*> IoComponent::getOutputTypeProps()
{
    using T = IoComponent;
    return {
        new doubleProp<T>("Pullups", "Ouput pullups", "Ω", this, &LogicFamily::getOutPullups, &T::setOutPullups, 2,
                          "double"),
        new boolProp<T>("Inverted", "Invert Outputs", "", this, &T::getInvertOutputs, &T::setInvertOutputs, 2, "bool"),
        new boolProp<T>("Open_Collector", "Open Drain", "", this, &T::getOpenCollector, &T::setOpenCollector, 2,
                        "bool"),
    };
}

std::vector<comProperty*> IoComponent::getTimingProps()
{
    using T = IoComponent;
    return {
        new doubleProp<T>("pd_n", "Propagation delay", "_Gates", this, &LogicFamily::getPropGates,
                          &LogicFamily::setPropGates, 0, "double"),
        new doubleProp<T>("Tpd_ps", "Gate Delay", "ps", this, &LogicFamily::getGateDelay, &LogicFamily::setGateDelay, 0,
                          "double"),
        new doubleProp<T>("Tr_ps", "Rise Time", "ps", this, &LogicFamily::getRiseTime, &T::setRiseTime, 0, "double"),
        new doubleProp<T>("Tf_ps", "Fall Time", "ps", this, &LogicFamily::getFallTime, &T::setFallTime, 0, "double"),
        new stringProp<T>("invertPins", "", "", this, &Component::getInvertPins, &Component::setInvertPins, 1,
                          "string"),
    };
}

comProperty* IoComponent::invertInputsProp()
{
    return new boolProp<IoComponent>("Invert_Inputs", "Invert Inputs", "", this, &IoComponent::getInvertInputs,
                                     &IoComponent::setInvertInputs, 2, "bool");
}

std::vector<comProperty*> IoComponent::joinProps(std::initializer_list<std::vector<comProperty*>> lists)
{
    std::vector<comProperty*> joined;
    // Lists are appended in the order given.
    for (const std::vector<comProperty*>& list : lists)
        joined.insert(joined.end(), list.begin(), list.end());
    return joined;
}
