/*
 * Keeps a pin table in which slot 0 and the last slot are the two bus pins and slots 1 to n are
 * the line pins. The table is rebuilt when Num_Bits changes and renumbered when Start_Bit changes.
 * registerEnode passes a node for a given bit over both bus pins and on to the line pin carrying
 * that bit, which is how a node spreads across joined buses.
 */
#include "components/logic/Bus.h"

#include <limits>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

Bus::Bus(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    // The last bus pin exists before setNumLines runs, so the table built there already ends with
    // it.
    m_lastBusPin = new Pin(id + "-busPinI", 1, this);
    m_lastBusPin->setIsBus(true);
    setNumLines(8);
    // The first bus pin is created after setNumLines, whose table therefore holds null in slot 0
    // and is patched here. With m_numLines still 0, that call deletes nothing.
    m_firstBusPin = new Pin(id + "-ePin0", 1, this);
    m_pin[0] = m_firstBusPin;
    m_pins[0] = m_firstBusPin;
    m_firstBusPin->setIsBus(true);

    addPropGroup(
        {"Main",
         {new intProp<Bus>("Num_Bits", "Size", "_Bits", this, &Bus::getNumLines, &Bus::setNumLines, 2, "uint"),
          new intProp<Bus>("Start_Bit", "Start Bit", "", this, &Bus::getStartBit, &Bus::setStartBit, 0, "uint")},
         2},
        true);
}

Bus::~Bus() = default;

bool Bus::bitsFit(int lines, int startBit, const std::string& property, int value) const
{
    // The sum is taken in long long, so it cannot overflow int. Example: start bit 2147483600 with
    // 64 lines gives 2147483663, which is refused.
    const long long lastBit = static_cast<long long>(startBit) + lines - 1;
    if (lastBit <= std::numeric_limits<int>::max())
        return true;
    return refuse_value(getId(), property, value, "would carry a line's bit number past 2147483647");
}

bool Bus::setNumLines(int lines)
{
    if (!accept_within(getId(), "Num_Bits", lines, 1, kMaxLines))
        return false;
    if (!bitsFit(lines, m_startBit, "Num_Bits", lines))
        return false;
    // An unchanged size keeps the existing pins and their wires.
    if (lines == m_numLines)
        return true;
    // The nodes of a run still hold the line pins: the run ends first.
    Simulator::stopCurrentRun();

    // Only line pins 1 to n are deleted; both bus pins are reused in the new table.
    for (int j = 1; j <= m_numLines; ++j)
        deletePin(m_pin[static_cast<std::size_t>(j)]);
    m_numLines = lines;
    std::vector<Pin*> table(static_cast<std::size_t>(lines) + 2, nullptr);
    table.front() = m_firstBusPin;
    for (int j = 1; j <= lines; ++j)
        table[static_cast<std::size_t>(j)] = new Pin(getId() + "-ePin" + std::to_string(j), m_startBit + j - 1, this);
    table.back() = m_lastBusPin;
    m_pin = table;
    m_pins.assign(table.begin(), table.end());
    return true;
}

bool Bus::setStartBit(int bit)
{
    const int start = bit < 0 ? 0 : bit;
    // The fit check uses the clamped start, while a refusal reports the value as it was given.
    if (!bitsFit(m_numLines, start, "Start_Bit", bit))
        return false;
    m_startBit = start;
    for (int j = 1; j <= m_numLines; ++j)
        m_pin[static_cast<std::size_t>(j)]->setIndex(m_startBit + j - 1);
    return true;
}

void Bus::registerEnode(eNode* node, int bit)
{
    for (Pin* busPin : {m_firstBusPin, m_lastBusPin}) {
        // A bus pin hands the node on only when it has a far pin.
        if (busPin->getPinFar())
            busPin->registerEnode(node, bit);
    }
    const long long line = static_cast<long long>(bit) - m_startBit + 1;
    if (line < 1 || line > m_numLines)
        return;
    Pin* pin = m_pin[static_cast<std::size_t>(line)];
    if (pin->getPinFar())
        pin->registerEnode(node, -1);
}

ITEM_CLASS(Bus, "Bus")
