#pragma once

#include <string>
#include <vector>

// One named parameter set of a junction diode, as the device-model file
// writes it (hence the units in the names).
struct DiodeModel
{
    double satCurr_nA = 0;  // saturation current, nA
    double emCoef = 0;      // emission coefficient
    double brkDown = 0;     // breakdown voltage, V (0: none)
    double resist = 0;      // series resistance, ohm
};

// The three program-wide model tables. Each holds a "Custom" entry and one
// built-in default from the first use on; DiodeModels::load adds the entries
// of the device-model file. Written only by load (once, at program start),
// read by the diode elements when a model is chosen.
class DiodeModels
{
public:
    enum class Table { Diode, Zener, Led };

    // The built-in defaults, also used for attributes an item of the model
    // file lacks.
    static constexpr DiodeModel kDiodeDefault{171.4352819281, 2.0, 0, 0.05};
    static constexpr DiodeModel kZenerDefault{171.4352819281, 2.0, 5.6, 0.05};
    static constexpr DiodeModel kLedDefault{0.0932, 3.73, 0, 0.042};

    // Writes the built-in entries again, then reads the file named "data" in
    // `folder`. A file that cannot be read leaves the built-in entries and
    // writes one line to standard error.
    static void load(const std::string& folder);

    // The entry of `name`, looked up in the diode, zener and LED tables in
    // that order; false when no table holds it.
    static bool find(const std::string& name, DiodeModel& entry);
    // The entry of `name` in one table.
    static bool find(Table table, const std::string& name, DiodeModel& entry);
    // The names a table holds, in a stable (sorted) order.
    static std::vector<std::string> names(Table table);

    // Whether a parameter set gives a usable junction: every derived value of
    // the diode equations finite (no zero, negative or overflowing
    // saturation current, emission coefficient of at least 0.01, no negative
    // breakdown voltage) and a finite series resistance.
    static bool isUsable(const DiodeModel& entry);
};

// The model names offered for the diode and the zener components.
std::vector<std::string> diode_model_names();
std::vector<std::string> zener_model_names();
