#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

// The probe table of analysis runs: the nodes the host asked to observe, each
// with the points ngspice computed for it in the latest run.
//
// Threads: registration and the copy for the reply run on the host thread;
// the store operations run on the thread that ngspice reports data on. Every
// access to the table or a point list holds the table's lock; changes hold it
// exclusively.

struct WavePoint
{
    double x;  // time in s, swept source value, or frequency in Hz
    double y;
};

struct WaveProbe
{
    std::string name;      // the ngspice vector the probe observes
    int32_t type = 0;      // 0 analog, 1 digital; any other value never receives points
    double highLevel = 0;  // at or above: digital 1
    double lowLevel = 0;   // at or below: digital 0
    std::vector<WavePoint> voltData;
    std::vector<WavePoint> gainData;
    std::vector<WavePoint> phaseData;
    std::vector<WavePoint> currentData;
    std::vector<WavePoint> digitalData;
};

// One value that a data point delivered for a probed vector.
struct NamedValue
{
    std::string name;
    double value;
};

// Selects the point list of record_probe_points. digitalData has no number:
// only the level rule reaches it.
enum DATATYPE : unsigned {
    VOLT_DATA = 0,
    PHASE_DATA = 1,
    GAIN_DATA = 2,
    CURRENT_DATA = 3,
};

// Points each list is sized for at registration; more than this in one list
// makes the reply report that the data volume is too large.
inline constexpr std::size_t probe_point_limit = 100000;

inline constexpr int32_t analog_probe = 0;
inline constexpr int32_t digital_probe = 1;

// ngspice lower-cases node names in its vector names ("OUT" arrives as
// "out"), so a probe name and a vector name match without regard to the case
// of ASCII letters.
bool same_vector_name(std::string_view a, std::string_view b);

// 1.0 at or above highLevel, else 0.0 at or below lowLevel, else 0.5 (also
// for NaN). The high test comes first.
double digital_level(double value, double highLevel, double lowLevel);

class ProbeTable
{
public:
    // Registers the probe unless an equal one (same name bytes, type and
    // levels; a NaN level never equals) is there. Point lists of the argument
    // are ignored. analysisKind selects which lists get room reserved.
    void add(const WaveProbe& probe, int32_t analysisKind);

    std::vector<std::string> names() const;
    void clearPoints();

    // Store rule: every probe gets one point per entry that carries its name;
    // digital probes get the level of the value in digitalData unless their
    // vector is an event node that ngspice also delivers as analog data.
    void recordVoltagePoints(double x, const std::vector<NamedValue>& values);
    // Throws std::invalid_argument("Invalid DATATYPE") for a type above 3 as
    // soon as an entry matches a probe; nothing is stored then.
    void recordProbePoints(double x, const std::vector<NamedValue>& values, unsigned dataType);
    // One event of the event node `node`, dropped when time < analysisStart.
    void recordEventPoint(const std::string& node, double time, double value, double analysisStart);

    // "V(node)" names of event nodes for which ngspice also sends an analog
    // vector; such probes take their analog points from that vector.
    void markAnalogEventNode(std::string_view vectorName);
    bool isAnalogEventNode(const std::string& vectorName) const;

    std::vector<WaveProbe> copy() const;

private:
    void store(double x, const std::vector<NamedValue>& values, std::vector<WavePoint> WaveProbe::*target);

    mutable std::shared_mutex lock_;  // guards probes_ and every point list
    std::vector<WaveProbe> probes_;   // registration order; never shrinks
    // Written and read only on the thread that ngspice reports data on.
    std::set<std::string> analogEventNodes_;  // lower-cased names
};

// The program-wide table. It is never destroyed, so a run that is still
// reporting while the process exits cannot touch a destroyed table.
ProbeTable& probe_table();

// The table's operations as the rest of the bridge calls them. The event and
// registration operations read the prepared netlist's analysis kind and start.
void add_probe(WaveProbe probe);
std::vector<std::string> get_probe_names();
void clear_probe_points();
void record_voltage_points(double x, const std::vector<NamedValue>& values);
void record_probe_points(double x, const std::vector<NamedValue>& values, unsigned dataType);
void record_event_point(const std::string& node, double time, double value);
