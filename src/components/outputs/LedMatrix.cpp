#include "components/outputs/LedMatrix.h"

#include <algorithm>

#include "components/outputs/DisplayRebuild.h"
#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

LedMatrix::LedMatrix(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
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

// LEDs left (when the remove hook did not run) go before the pins.
LedMatrix::~LedMatrix() = default;

bool LedMatrix::setRows(int rows)
{
    if (rows == m_rows)
        return true;
    if (!size_within(Component::getId(), "Rows", rows, kMaxLines, m_rows))
        return false;
    rebuild(rows, m_cols);
    return true;
}

bool LedMatrix::setCols(int cols)
{
    if (cols == m_cols)
        return true;
    if (!size_within(Component::getId(), "Cols", cols, kMaxLines, m_cols))
        return false;
    rebuild(m_rows, cols);
    return true;
}

void LedMatrix::rebuild(int rows, int cols)
{
    stop_run_for_rebuild();
    deleteMatrix();
    m_rows = std::max(rows, 1);
    m_cols = std::max(cols, 1);
    createMatrix();
}

void LedMatrix::createMatrix()
{
    const std::string id = Component::getId();
    const auto rows = static_cast<std::size_t>(m_rows);
    const auto cols = static_cast<std::size_t>(m_cols);
    m_leds.resize(rows);
    m_rowPins.resize(rows, nullptr);
    m_colPins.resize(cols, nullptr);
    m_pin.resize(rows + cols, nullptr);
    for (std::size_t i = 0; i < rows; ++i) {
        m_rowPins[i] = new Pin(id + "-pinRow" + std::to_string(i), 0, this);
        m_pin[i] = m_rowPins[i];
        m_leds[i].resize(cols);
        for (std::size_t j = 0; j < cols; ++j) {
            auto led = std::make_unique<LedSmd>("LEDSMD", id + "-led" + std::to_string(i) + "_" + std::to_string(j));
            led->setRes(m_resistance);
            led->setMaxCur(m_maxCurrent);
            led->setThreshold(m_threshold);
            // The colour of LED (0, 0), "Yellow" for that LED itself: every
            // LED ends with its colour's forward voltage.
            led->setColor(m_leds[0][0] ? m_leds[0][0]->getColor() : LedSmd::kColors[0].name);
            m_leds[i][j] = std::move(led);
        }
    }
    for (std::size_t j = 0; j < cols; ++j) {
        m_colPins[j] = new Pin(id + "-pinCol" + std::to_string(j), 1, this);
        m_pin[rows + j] = m_colPins[j];
    }
}

void LedMatrix::deleteMatrix()
{
    for (std::size_t i = 0; i < m_leds.size(); ++i) {
        m_leds[i].clear();
        if (i < m_rowPins.size())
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
    stop_run_for_rebuild();
    // The base hook lets the circuit drop the matrix only while it has pins.
    Component::remove();
    deleteMatrix();
}

void LedMatrix::stamp()
{
    for (std::size_t i = 0; i < m_leds.size(); ++i) {
        eNode* row = m_rowPins[i]->getNode();
        for (std::size_t j = 0; j < m_leds[i].size(); ++j) {
            m_leds[i][j]->getEpin(0)->setNode(row);
            m_leds[i][j]->getEpin(1)->setNode(m_colPins[j]->getNode());
        }
    }
}

LedSmd* LedMatrix::getLed(int row, int col) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_leds.size()
        || static_cast<std::size_t>(col) >= m_leds[static_cast<std::size_t>(row)].size())
        return nullptr;
    return m_leds[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].get();
}

std::vector<std::string> LedMatrix::getEnumValues(const std::string& name)
{
    LedSmd* first = getLed(0, 0);
    return first ? first->getEnumValues("") : Component::getEnumValues(name);
}

std::vector<std::string> LedMatrix::getEnumTexts(const std::string& name)
{
    LedSmd* first = getLed(0, 0);
    return first ? first->getEnumTexts("") : Component::getEnumTexts(name);
}

std::string LedMatrix::getColor()
{
    LedSmd* first = getLed(0, 0);
    return first ? first->getColor() : LedSmd::kColors[0].name;
}

void LedMatrix::setColor(std::string color)
{
    for (const auto& row : m_leds)
        for (const auto& led : row)
            led->setColor(color);
}

void LedMatrix::setThreshold(double volts)
{
    m_threshold = std::max(volts, kMinValue);
    for (const auto& row : m_leds)
        for (const auto& led : row)
            led->setThreshold(m_threshold);
}

void LedMatrix::setMaxCurrent(double amperes)
{
    m_maxCurrent = std::max(amperes, kMinValue);
    for (const auto& row : m_leds)
        for (const auto& led : row)
            led->setMaxCur(m_maxCurrent);
}

void LedMatrix::setRes(double ohms)
{
    m_resistance = ohms == 0 ? kZeroRes : ohms;
    // One pause for the whole grid: each LED's own pause then finds the run
    // paused already.
    SimPause pause;
    for (const auto& row : m_leds)
        for (const auto& led : row)
            led->setRes(m_resistance);
}

ITEM_CLASS(LedMatrix, "LedMatrix")
