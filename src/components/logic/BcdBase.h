#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "components/logic/LogicComponent.h"

// Base of the devices that turn a four-bit value into a seven-segment
// pattern: the first four inputs are read as a value (in0 the lowest bit)
// and looked up in a table of sixteen patterns (a hexadecimal font, or the
// "Custom_Segments" list). Bits 0 to 6 are the segments "a" to "g", bit 7
// the decimal point. The pattern's decimal text is the state text.
//
// The element's changed flag asks for the next evaluation; the subclasses'
// update steps answer it.
//
// Threads: "Custom_Segments" rewrites the table on the host thread while
// the step reads it: each entry is an atomic, so an entry is never read
// half-written.
class BcdBase : public LogicComponent
{
public:
    BcdBase(std::string type, std::string id);

    void initialize() override;
    void stamp() override;
    // Raises the changed flag and looks the inputs' value up.
    void voltChanged() override;
    std::string getStateText() override;

    // A list of up to sixteen patterns, separated by ","; empty pieces are
    // dropped, missing entries become 0 and values keep their low 8 bits.
    // The empty text brings the default font back. A piece that is not a
    // number is refused: the entries before it keep their new values.
    bool setCustomSegments(std::string text);
    std::string getCustomSegments() const { return m_customSegments; }

    std::uint8_t getTableEntry(int value) const { return m_segmentTable[static_cast<std::size_t>(value & 15)]; }

    static const std::array<std::uint8_t, 16> kDefaultFont;

protected:
    // The common start of the update step: clears the changed flag; false
    // when it was clear, and false with a blank pattern when no run is under
    // way.
    bool evaluationDue();

    std::array<std::atomic<std::uint8_t>, 16> m_segmentTable{};
    std::atomic<std::uint8_t> m_segments{0};
    std::string m_customSegments;
};
