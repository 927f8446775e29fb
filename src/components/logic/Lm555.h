#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"
#include "kernel/ePin.h"
#include "kernel/eResistor.h"

class IoPin;
class ItemDescriptor;
class eNode;

// The 555 timer: pins "<id>-ePin0" to "-ePin7" in chip order (ground,
// trigger, output, reset, control, threshold, discharge, supply). A 5 kOhm /
// 10 kOhm divider sets the control node to two thirds of the supply (an
// inner node "<id>-threNode" when the control pin is unwired); the
// threshold trips above that node, the trigger below half of it, and the
// reset below 0.7 V wins over both. The flip-flop drives the output (supply
// - 1.3 V high, ground low, through 3.5 ohm) and the discharge switch (1
// ohm on, 1e14 ohm off) 10 ns after each change.
class Lm555 : public Component, public eElement
{
public:
    Lm555(std::string type, std::string id);
    ~Lm555() override;

    using Component::getId;

    void initialize() override;
    void stamp() override;
    void voltChanged() override;
    void runEvent() override;

    IoPin* getOutPin() const { return m_outPin; }
    double getDischargeRes() { return m_resistorD.getRes(); }
    eNode* getThresholdNode() const { return m_thresholdNode; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    IoPin* m_outPin;
    Pin* m_dischargePin;
    Pin* m_groundPin;
    Pin* m_supplyPin;
    Pin* m_controlPin;
    Pin* m_triggerPin;
    Pin* m_thresholdPin;
    Pin* m_resetPin;
    ePin m_innerPinA;
    ePin m_innerPinB;
    ePin m_innerPinC;
    ePin m_innerPinD;
    eResistor m_resistorA;
    eResistor m_resistorB;
    eResistor m_resistorD;
    eNode* m_thresholdNode = nullptr;
    double m_lastSupplyV = 0;
    double m_lastGroundV = 0;
    std::uint64_t m_outDelay = 10000;
    bool m_outState = false;
};
