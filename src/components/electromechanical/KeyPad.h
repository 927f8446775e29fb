#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class ItemDescriptor;

// A matrix keypad of "Rows" x "Cols" keys: one pin per row, then one per
// column ("<id>-Pin<k>", all index 0), and a text of key labels. It has no
// electrical behaviour: its element adds nothing to the matrix. Every
// "Rows" or "Cols" write rebuilds the pins (stopping a run first), also
// when the value does not change.
//
// Circuit texts cannot create a keypad (the item registry does not list
// it); it stands ready for a registry entry.
class KeyPad : public Component, public eElement
{
public:
    // Row and column counts above this are refused: every one is a pin.
    static constexpr int kMaxLines = 64;

    KeyPad(std::string type, std::string id);

    void stamp() override {}

    int getRows() const { return m_rows; }
    // 0 or below gives 1; above kMaxLines is refused (false, one log line,
    // nothing rebuilt).
    bool setRows(int rows);
    int getCols() const { return m_cols; }
    bool setCols(int cols);
    std::string getKeyLabels() const { return m_keyLabels; }
    // Stored as given, whatever its length.
    void setKeyLabels(std::string labels) { m_keyLabels = std::move(labels); }

    // Deletes every pin (with its wire) and makes rows + cols new ones.
    void setupButtons();

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Stores a row or column count (below 1 gives 1) and rebuilds; false,
    // with one log line, for a count above kMaxLines.
    bool setLines(const char* property, int& field, int lines);

    int m_rows = 4;
    int m_cols = 3;
    std::string m_keyLabels = "123456789*0#";
};
