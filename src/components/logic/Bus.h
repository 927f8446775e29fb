#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class ItemDescriptor;

// Bundles single lines into one bus connection: line pins "<id>-ePin1" to
// "-ePin<n>" carry the bits "Start_Bit" to "Start_Bit" + n - 1 (a line's pin
// index is its bit), and the bus pins "<id>-ePin0" and "<id>-busPinI" join
// other buses through bus wires. While the nodes of a run are built, a node
// that reaches a line reaches the line of the same bit on every bus joined
// to it. The bus has no electrical behaviour of its own.
class Bus : public Component, public eElement
{
public:
    Bus(std::string type, std::string id);
    ~Bus() override;

    using Component::getId;

    // "Num_Bits", 1 to 64: a change stops a running run and replaces every
    // line pin, so the old lines lose their wires.
    bool setNumLines(int lines);
    int getNumLines() const { return m_numLines; }
    // "Start_Bit": a negative value gives 0. Renumbers the lines without
    // touching their wires.
    bool setStartBit(int bit);
    int getStartBit() const { return m_startBit; }

    // Hands the node on to the line of that bit and over both bus pins.
    void registerEnode(eNode* node, int bit) override;

    static constexpr int kMaxLines = 64;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // False (with the refusal line) when a line's bit would leave the
    // 32-bit range.
    bool bitsFit(int lines, int startBit, const std::string& property, int value) const;

    int m_numLines = 0;
    int m_startBit = 0;
    Pin* m_firstBusPin = nullptr;
    Pin* m_lastBusPin = nullptr;
};
