/*
 * Turns a four-bit input value into a seven-segment pattern by looking it up in a sixteen-entry
 * atomic table, which holds either the default font or a parsed custom list. The constructor fills
 * the table and sets the first pattern. On each input change, voltChanged raises the changed flag
 * and stores the looked-up pattern. A subclass's update step calls evaluationDue, which consumes
 * that flag and blanks the pattern while no run is under way.
 */
#include "components/logic/BcdBase.h"

#include <cctype>
#include <limits>
#include <optional>

#include "framework/IoPin.h"
#include "kernel/Simulator.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace {

// The leading decimal integer of a piece (blanks and one sign before it);
// none when it starts with no digit or leaves the 32-bit range.
std::optional<long long> leading_integer(const std::string& piece)
{
    std::size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    if (i >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[i])))
        return std::nullopt;
    long long value = 0;
    for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
        value = value * 10 + (piece[i] - '0');
        // The bound is one past the int maximum, so the magnitude of the int minimum (2147483648)
        // still parses before its sign is applied. Any longer number stops here, which also keeps
        // value from overflowing.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // Example: "+2147483648" gets through the loop but is refused here, while "-2147483648" is
    // kept.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return value;
}

}  // namespace

const std::array<std::uint8_t, 16> BcdBase::kDefaultFont = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                                            0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};

BcdBase::BcdBase(std::string type, std::string id) : LogicComponent(std::move(type), std::move(id))
{
    // Empty text takes the default-font branch, which always returns true.
    setCustomSegments("");
    m_segments = m_segmentTable[0].load();
}

bool BcdBase::setCustomSegments(std::string text)
{
    m_customSegments = text;
    if (text.empty()) {
        for (std::size_t k = 0; k < 16; ++k)
            m_segmentTable[k] = kDefaultFont[k];
    } else {
        const std::vector<std::string> pieces = split_string(text, ',');
        for (std::size_t k = 0; k < 16; ++k) {
            // Fewer than sixteen pieces: "6,91" sets entries 0 and 1 and zeroes entries 2 to 15.
            if (k >= pieces.size()) {
                m_segmentTable[k] = 0;
                continue;
            }
            const std::optional<long long> value = leading_integer(pieces[k]);
            if (!value)
                return refuse_value(Component::getId(), "Custom_Segments", text,
                                    "holds \"" + pieces[k] + "\", which is not a number");
            // Only the low byte is kept: 256 gives 0 and -1 gives 0xFF.
            m_segmentTable[k] = static_cast<std::uint8_t>(*value & 0xFF);
        }
    }
    // Asks for a re-evaluation at the next update step, so a running run picks up the new table.
    eElement::changed = true;
    return true;
}

void BcdBase::initialize()
{
    m_segments = m_segmentTable[0].load();
}

void BcdBase::voltChanged()
{
    eElement::changed = true;
    int value = 0;
    // A device with fewer than four inputs reads only the inputs it has. The value stays within 0
    // to 15, so the table index is always in range.
    for (std::size_t k = 0; k < 4 && k < m_inPins.size(); ++k) {
        if (m_inPins[k]->getInpState())
            value |= 1 << k;
    }
    m_segments = m_segmentTable[static_cast<std::size_t>(value)].load();
}

void BcdBase::stamp()
{
    LogicComponent::stamp();
    watchInputs();
    // Forces an evaluation at the first step window of the run.
    eElement::changed = true;
}

bool BcdBase::evaluationDue()
{
    // Reads and clears the flag in one atomic step.
    if (!eElement::changed.exchange(false))
        return false;
    if (!Simulator::runGoingOn()) {
        m_segments = 0;
        return false;
    }
    return true;
}

std::string BcdBase::getStateText()
{
    return std::to_string(m_segments.load());
}
