/*
 * Builds, rebuilds and wires a row-by-column LED grid. createMatrix makes the row pins, the LEDs
 * in row-major order and then the column pins, so m_pin holds the rows first and the columns
 * after. deleteMatrix undoes this, and resize runs both when Rows or Cols changes, after
 * accept_at_most checks the bound. At the start of a run, stamp copies each row and column pin's
 * node onto the matching LED terminals. The electrical setters clamp the value, keep it in the
 * matrix and pass it to every LED through LedGroup.
 */
#include "components/outputs/LedMatrix.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

LedMatrix::LedMatrix(std::string type, std::string id) : LedGroup(std::move(type), id), eElement(id)
{
    // The default 8 x 8 grid gives 64 LEDs and 16 pins.
    createMatrix();

    addPropGroup(
        {"Main",
         {new stringProp<LedMatrix>("Color", "Color", "", this, &LedMatrix::getColor, &LedMatrix::setColor, 0, "enum"),
          new intProp<LedMatrix>("Rows", "Rows", "_Leds", this, &LedMatrix::getRows, &LedMatrix::setRows, 2, "uint"),
          new intProp<LedMatrix>("Cols", "Columns", "_Leds", this, &LedMatrix::getCols, &LedMatrix::setCols, 2,
                                 "uint")},
         0},
        true);
    addPropGroup({"Electric",
                  {new doubleProp<LedMatrix>("Threshold", "Forward Voltage", "V", this, &LedMatrix::getThreshold,
                                             &LedMatrix::setThreshold, 0, "double"),
                   new doubleProp<LedMatrix>("MaxCurrent", "Max Current", "A", this, &LedMatrix::getMaxCurrent,
                                             &LedMatrix::setMaxCurrent, 0, "double"),
                   new doubleProp<LedMatrix>("Resistance", "Resistance", "Ω", this, &LedMatrix::getRes,
                                             &LedMatrix::setRes, 0, "double")},
                  0},
                 true);
}

LedMatrix::~LedMatrix() = default;

bool LedMatrix::setRows(int rows)
{
    // The new row count goes to resize with the present column count. For example, Rows 4 on an 8
    // x 8 matrix stops the run and builds a 4 x 8 grid of 32 LEDs.
    return resize("Rows", rows, m_rows, rows, m_cols);
}

bool LedMatrix::setCols(int cols)
{
    return resize("Cols", cols, m_cols, m_rows, cols);
}

bool LedMatrix::resize(const char* property, int requested, int present, int rows, int cols)
{
    // Compared before the correction: 0 with one line does rebuild.
    if (requested == present)
        return true;
    if (!accept_at_most(Component::getId(), property, requested, kMaxLines))
        return false;
    Simulator::stopCurrentRun();
    deleteMatrix();
    // For example, Rows 0 on an 8 x 8 grid differs from 8 and passes the bound, so it is raised to
    // 1 row.
    m_rows = std::max(rows, 1);
    m_cols = std::max(cols, 1);
    createMatrix();
    return true;
}

void LedMatrix::createMatrix()
{
    const std::string id = Component::getId();
    const auto rows = static_cast<std::size_t>(m_rows);
    const auto cols = static_cast<std::size_t>(m_cols);
    // LED (i, j) sits at index i * cols + j. For example, in an 8 x 8 grid, LED (2, 3) is at index
    // 19.
    m_leds.resize(rows * cols);
    m_rowPins.resize(rows, nullptr);
    m_colPins.resize(cols, nullptr);
    // Row pin i goes at index i and column pin j at index rows + j.
    m_pin.resize(rows + cols, nullptr);
    for (std::size_t i = 0; i < rows; ++i) {
        m_rowPins[i] = new Pin(id + "-pinRow" + std::to_string(i), 0, this);
        m_pin[i] = m_rowPins[i];
        for (std::size_t j = 0; j < cols; ++j) {
            // The colour of LED (0, 0), "Yellow" for that LED itself: every
            // LED ends with its colour's forward voltage.
            m_leds[i * cols + j] = newLed(id + "-led" + std::to_string(i) + "_" + std::to_string(j), m_resistance,
                                          m_maxCurrent, m_threshold);
        }
    }
    for (std::size_t j = 0; j < cols; ++j) {
        m_colPins[j] = new Pin(id + "-pinCol" + std::to_string(j), 1, this);
        m_pin[rows + j] = m_colPins[j];
    }
}

void LedMatrix::deleteMatrix()
{
    // Sizes come from the pin vectors, which match the grid that was built. On an already deleted
    // grid, every loop is empty.
    const std::size_t cols = m_colPins.size();
    for (std::size_t i = 0; i < m_rowPins.size(); ++i) {
        for (std::size_t j = 0; j < cols; ++j)
            m_leds[i * cols + j].reset();
        deletePin(m_rowPins[i]);
    }
    for (Pin* pin : m_colPins)
        deletePin(pin);
    m_leds.clear();
    m_rowPins.clear();
    m_colPins.clear();
    m_pin.clear();
}

void LedMatrix::remove()
{
    Simulator::stopCurrentRun();
    // The base hook lets the circuit drop the matrix only while it has pins.
    Component::remove();
    deleteMatrix();
}

void LedMatrix::stamp()
{
    const std::size_t cols = m_colPins.size();
    for (std::size_t i = 0; i < m_rowPins.size(); ++i) {
        // Every LED in row i takes the row node on its anode and column j's node on its cathode,
        // so LED (i, j) alone sits between row i and column j.
        eNode* row = m_rowPins[i]->getNode();
        for (std::size_t j = 0; j < cols; ++j) {
            m_leds[i * cols + j]->getEpin(0)->setNode(row);
            m_leds[i * cols + j]->getEpin(1)->setNode(m_colPins[j]->getNode());
        }
    }
}

LedSmd* LedMatrix::getLed(int row, int col) const
{
    // The emptiness check covers a grid deleted by remove, after which m_rows and m_cols keep
    // their old values.
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols || m_leds.empty())
        return nullptr;
    return m_leds[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(col)]
        .get();
}

void LedMatrix::setThreshold(double volts)
{
    // For example, 0 or a negative voltage becomes 1e-6 V. The clamped value is kept, so LEDs made
    // later by newLed get it too.
    m_threshold = std::max(volts, kMinValue);
    setEveryThreshold(m_threshold);
}

void LedMatrix::setMaxCurrent(double amperes)
{
    m_maxCurrent = std::max(amperes, kMinValue);
    setEveryMaxCurrent(m_maxCurrent);
}

void LedMatrix::setRes(double ohms)
{
    // Only an exact 0 is replaced by kZeroRes.
    m_resistance = ohms == 0 ? kZeroRes : ohms;
    setEveryRes(m_resistance);
}

ITEM_CLASS(LedMatrix, "LedMatrix")
