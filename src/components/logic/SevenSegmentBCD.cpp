/*
 * A BCD seven-segment display whose decoding is deferred: voltChanged only marks the element
 * changed. When an evaluation is due and no component links it, updateStep either blanks the digit
 * while disabled or lets BcdBase decode the inputs, then adds the decimal point. A linking
 * component instead writes m_segments through setLinkedValue, and setLinkedTo strips the input
 * wires once a link is made.
 */
#include "components/logic/SevenSegmentBCD.h"

#include <cmath>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "properties/propertyAdapters.h"

SevenSegmentBCD::SevenSegmentBCD(std::string type, std::string id) : BcdBase(std::move(type), std::move(id))
{
    init({"ID041", "ID032", "ID024", "ID018", "IU04E", "IU01."});
    m_enablePin = m_inPins[4];
    m_enablePin->setInverted(true);
    m_pointPin = m_inPins[5];

    using T = SevenSegmentBCD;
    addPropGroup(
        {"Main",
         {new boolProp<T>("Show_Point_Pin", "Show Point Pin", "", this, &T::getShowPoint, &T::setShowPoint, 2, "bool"),
          new boolProp<T>("Show_Enable_Pin", "Show Enable Pin", "", this, &T::getShowEnable, &T::setShowEnable, 2,
                          "bool")},
         2},
        true);
    joinUpdateList();
    initialize();
}

void SevenSegmentBCD::setShowPoint(bool show)
{
    // A repeated value returns here, so it never strips wires again.
    if (show == m_showPoint)
        return;
    m_showPoint = show;
    if (!show)
        m_pointPin->removeConnector();
}

void SevenSegmentBCD::setShowEnable(bool show)
{
    if (show == m_showEnable)
        return;
    m_showEnable = show;
    if (!show)
        m_enablePin->removeConnector();
}

void SevenSegmentBCD::voltChanged()
{
    eElement::changed = true;
}

void SevenSegmentBCD::updateStep()
{
    // A linked display keeps what its driver last gave it.
    if (!evaluationDue() || getLinkedTo())
        return;
    // A false read blanks every segment, decimal point included, without decoding.
    if (!m_enablePin->getInpState()) {
        m_segments = 0;
        return;
    }
    BcdBase::voltChanged();
    // Added after the decode so the decode cannot clear it; bit 7 is the point.
    if (m_pointPin->getInpState())
        m_segments = static_cast<std::uint8_t>(m_segments.load() | 0x80);
}

void SevenSegmentBCD::setLinkedValue(double value, int mode)
{
    // Truncates toward zero, so 3.9 shows 3 and -0.5 becomes 0, which is digit 0 in mode 0.
    const double n = std::trunc(value);
    if (mode != 0) {
        // Values outside the 32-bit range, infinities and NaN give 0; others keep their low byte,
        // so 300 gives 44 and -1 gives 255.
        const bool inRange = std::isfinite(n) && std::fabs(n) < 2147483648.0;
        m_segments = inRange ? static_cast<std::uint8_t>(static_cast<long long>(n) & 0xFF) : 0;
    } else {
        // Only 0 to 15 have a digit: anything else (a motor's position, a
        // negative value) shows a blank.
        m_segments = n >= 0 && n <= 15 ? getTableEntry(static_cast<int>(n)) : 0;
    }
    eElement::changed = true;
}

bool SevenSegmentBCD::setLinkedTo(Linkable* linkable)
{
    const bool linked = Component::setLinkedTo(linkable);
    // Unlinking, or a link the base refused, leaves the wires in place.
    if (linkable && linked) {
        for (IoPin* pin : m_inPins)
            pin->removeConnector();
    }
    return linked;
}

ITEM_CLASS(SevenSegmentBCD, "7-Seg BCD")
