/*
 * Builds the pins of a row-by-column keypad and binds its three "Main" properties. The constructor
 * lays out the pins before it registers the properties. The row and column setters share one path
 * through setLines, and each accepted write rebuilds every pin through setupButtons. The key
 * labels only hold text, and no code here reads them.
 */
#include "components/electromechanical/KeyPad.h"

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

KeyPad::KeyPad(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    setupButtons();
    addPropGroup(
        {"Main",
         {new intProp<KeyPad>("Rows", "Rows", "_Buttons", this, &KeyPad::getRows, &KeyPad::setRows, 2, "uint"),
          new intProp<KeyPad>("Cols", "Columns", "_Buttons", this, &KeyPad::getCols, &KeyPad::setCols, 2, "uint"),
          new stringProp<KeyPad>("Key_Labels", "Key Labels", "", this, &KeyPad::getKeyLabels, &KeyPad::setKeyLabels, 0,
                                 "string")},
         0});
}

bool KeyPad::setLines(const char* property, int& field, int lines)
{
    if (!accept_at_most(Component::getId(), property, lines, kMaxLines))
        return false;
    // Example: a write of -3 stores 1.
    field = lines < 1 ? 1 : lines;
    setupButtons();
    return true;
}

bool KeyPad::setRows(int rows)
{
    return setLines("Rows", m_rows, rows);
}

bool KeyPad::setCols(int cols)
{
    return setLines("Cols", m_cols, cols);
}

void KeyPad::setupButtons()
{
    // The run stops before any pin is deleted, so no step can reach a pin that is gone.
    Simulator::stopCurrentRun();

    for (Pin* pin : m_pin)
        deletePin(pin);
    // With the default 4 x 3, the table has 7 entries: rows at 0 to 3 and columns at 4 to 6.
    m_pin.assign(static_cast<std::size_t>(m_rows + m_cols), nullptr);

    const std::string id = Component::getId();
    const auto make = [&](int k) {
        m_pin[static_cast<std::size_t>(k)] = new Pin(id + "-Pin" + std::to_string(k), 0, this);
    };
    for (int r = 0; r < m_rows; ++r) {
        make(r);
        // The column pins are made on the first row pass only, and setLines keeps the row count at
        // 1 or above, so every column gets its pin.
        if (r == 0) {
            for (int c = 0; c < m_cols; ++c)
                make(m_rows + c);
        }
    }
}

UNLISTED_ITEM_CLASS(KeyPad, "KeyPad")
