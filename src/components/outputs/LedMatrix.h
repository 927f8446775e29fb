#pragma once

#include <memory>
#include <string>
#include <vector>

#include "components/outputs/LedGroup.h"
#include "kernel/eElement.h"

class ItemDescriptor;
class Pin;

// A grid of LEDs addressed by row and column lines: LED (i, j) is an inner
// LED "<id>-led<i>_<j>" (item type "LEDSMD") with plain element pins of its
// own, its anode on the node of row pin "<id>-pinRow<i>" and its cathode on
// the node of column pin "<id>-pinCol<j>". The matrix's own element places
// those terminals at the start of a run (it precedes its LEDs in the element
// list) and reports an empty text when its id qualifies; every LED reports
// its brightness under its own id when the matrix's id contains "Led".
//
// A change of "Rows" or "Cols" (1 to kMaxLines) stops a run and rebuilds the
// whole grid with new pins: every wire on the matrix goes, and every LED is
// "Yellow" again. The colour lives only in the LEDs; the electrical
// settings are kept by the matrix and given to every LED.
class LedMatrix : public LedGroup, public eElement
{
public:
    static constexpr int kMaxLines = 64;
    // Forward voltages and maximum currents below this are raised to it.
    static constexpr double kMinValue = 1e-6;
    // A series resistance of 0 is taken as this.
    static constexpr double kZeroRes = 1e-14;

    LedMatrix(std::string type, std::string id);
    ~LedMatrix() override;

    // Deletes every LED and pin, then the base hook.
    void remove() override;
    // Places every LED's terminals on its row and column nodes.
    void stamp() override;

    int getRows() const { return m_rows; }
    int getCols() const { return m_cols; }
    // The present value changes nothing; below 1 gives 1; above kMaxLines is
    // refused (false, one log line, nothing changes and a run goes on).
    bool setRows(int rows);
    bool setCols(int cols);
    double getThreshold() const { return m_threshold; }
    void setThreshold(double volts);
    double getMaxCurrent() const { return m_maxCurrent; }
    void setMaxCurrent(double amperes);
    double getRes() const { return m_resistance; }
    void setRes(double ohms);

    // LED (row, column); none outside the grid.
    LedSmd* getLed(int row, int col) const;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Stops a run, deletes the grid and builds it anew at rows x cols,
    // unless the property's requested value is its present one or above
    // the bound.
    bool resize(const char* property, int requested, int present, int rows, int cols);
    void createMatrix();
    void deleteMatrix();

    // Grid and pins change only with the run stopped (the LEDs, in LedGroup,
    // row by row); the settings are host-thread values (the LEDs hold what
    // the step reads).
    std::vector<Pin*> m_rowPins;
    std::vector<Pin*> m_colPins;
    double m_resistance = LedSmd::kDefaultSeriesRes;  // Ω
    double m_maxCurrent = 0.02;                       // A
    double m_threshold = LedSmd::kDefaultThreshold;   // V
    int m_rows = 8;
    int m_cols = 8;
};
