#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/logic/BcdBase.h"

class ItemDescriptor;

// A one-digit display with a built-in BCD decoder: inputs "<id>-in0" to
// "-in3" carry the value, "-in4" enables the display while it is low
// ("Show_Enable_Pin"), "-in5" lights the decimal point ("Show_Point_Pin").
// What it shows is reported to the host as the decimal text of its segment
// byte (its "7-Seg BCD" id makes it an output element). A linking component
// may drive it instead of its pins; its inputs then lose their wires.
//
// It keeps the default font and the family defaults: it declares no logic
// properties.
class SevenSegmentBCD : public BcdBase
{
public:
    SevenSegmentBCD(std::string type, std::string id);

    void updateStep() override;
    // A value from 0 to 15 shows its digit; any other shows a blank (mode
    // 0, what every linking component passes). Another mode takes the value
    // as the segment pattern itself.
    void setLinkedValue(double value, int mode) override;
    bool setLinkedTo(Linkable* linkable) override;
    // Only asks for an evaluation at the next step window.
    void voltChanged() override;

    void setShowPoint(bool show);
    bool getShowPoint() const { return m_showPoint; }
    void setShowEnable(bool show);
    bool getShowEnable() const { return m_showEnable; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_showEnable = false;
    bool m_showPoint = false;
    IoPin* m_pointPin;
    IoPin* m_enablePin;
};
