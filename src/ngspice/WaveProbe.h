#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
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

// Selects the point list of ProbeTable::recordMatchedPoints. digitalData has no number:
// only the level rule reaches it.
enum DATATYPE : unsigned {
    VOLT_DATA = 0,
    PHASE_DATA = 1,
    GAIN_DATA = 2,
    CURRENT_DATA = 3,
};

// More points than this in one list makes the reply report that the data
// volume is too large.
inline constexpr std::size_t probe_point_limit = 100000;

// Probes the table takes at most; registrations beyond it are refused.
inline constexpr std::size_t probe_table_capacity = 10000;

// Bytes of a probe name at most (no node or vector name comes near it); a
// longer name is refused.
inline constexpr std::size_t probe_name_limit = 4096;

inline constexpr int32_t analog_probe = 0;
inline constexpr int32_t digital_probe = 1;

// ngspice lower-cases node names in its vector names ("OUT" arrives as
// "out"), so a probe name and a vector name match without regard to the case
// of ASCII letters.
bool same_vector_name(std::string_view a, std::string_view b);

// 1.0 at or above highLevel, else 0.0 at or below lowLevel, else 0.5 (also
// for NaN). The high test comes first.
double digital_level(double value, double highLevel, double lowLevel);

// One value for the probe at `probe` (its index in the table).
struct ProbeValue
{
    uint32_t probe;
    double value;
};

enum class ProbeAdded {
    Added,
    Duplicate,  // an equal probe is registered: nothing changed
    Refused,    // the table is full, or the name too long
};

class ProbeTable
{
public:
    // Registers the probe unless an equal one (same name bytes, type and
    // levels; a NaN level never equals) is there, found in constant time.
    // Point lists of the argument are ignored. Lists grow as points arrive
    // (the analysis kind no longer reserves room). Refused, with a log line,
    // once the table holds probe_table_capacity probes, and for a name
    // longer than probe_name_limit.
    ProbeAdded add(const WaveProbe& probe, int32_t analysisKind);
    std::size_t size() const;

    std::vector<std::string> names() const;
    void clearPoints();

    // Store rule, for values already matched to probes (the collectors
    // match vector names to probes): each value goes to the probe at its
    // index, into the list of `dataType`; digital probes get the level of the
    // value in digitalData unless their vector is an event node that ngspice
    // also delivers as analog data. Throws std::invalid_argument("Invalid
    // DATATYPE") for a type above 3 when there are values; nothing is stored
    // then.
    void recordMatchedPoints(double x, const std::vector<ProbeValue>& values, unsigned dataType);
    // One event of the event node `node`, dropped when time < analysisStart.
    void recordEventPoint(const std::string& node, double time, double value, double analysisStart);

    // Points stored since the lists were last emptied or drained.
    std::size_t pendingPoints() const;
    // Hands every non-empty list to `sink` (probe index, list as numbered in
    // workerProtocol.h, its points) and empties it.
    template <typename Sink>
    void drainPoints(Sink&& sink);

    // "V(node)" names of event nodes for which ngspice also sends an analog
    // vector; such probes take their analog points from that vector.
    void markAnalogEventNode(std::string_view vectorName);
    bool isAnalogEventNode(const std::string& vectorName) const;

    std::vector<WaveProbe> copy() const;

private:
    struct Key
    {
        std::string name;
        int32_t type;
        double high;
        double low;
        bool operator==(const Key& other) const
        {
            return name == other.name && type == other.type && high == other.high && low == other.low;
        }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const;
    };

    // The store rule for one value of one probe.
    void storeValue(std::size_t probe, double x, double value, std::vector<WavePoint> WaveProbe::*target);

    mutable std::shared_mutex lock_;         // guards everything below but analogEventNodes_
    std::vector<WaveProbe> probes_;          // registration order; never shrinks
    std::unordered_set<Key, KeyHash> keys_;  // of the probes without a NaN level
    // Per probe: its vector is an event node's that ngspice also sends as an
    // analog vector (one of analogEventNodes_).
    std::vector<char> analogEvent_;
    std::size_t pending_ = 0;
    // Written and read only on the thread that ngspice reports data on.
    std::set<std::string> analogEventNodes_;  // lower-cased names
};

template <typename Sink>
void ProbeTable::drainPoints(Sink&& sink)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        WaveProbe& probe = probes_[i];
        std::vector<WavePoint>* lists[] = {&probe.voltData, &probe.phaseData, &probe.gainData, &probe.currentData,
                                           &probe.digitalData};
        for (unsigned list = 0; list < 5; ++list) {
            if (lists[list]->empty())
                continue;
            sink(i, list, *lists[list]);
            lists[list]->clear();
        }
    }
    pending_ = 0;
}

// The program-wide table. It is never destroyed, so a run that is still
// reporting while the process exits cannot touch a destroyed table.
ProbeTable& probe_table();

// The table's operations as the rest of the bridge calls them. The event and
// registration operations read the prepared netlist's analysis kind and start.
ProbeAdded add_probe(WaveProbe probe);
std::vector<std::string> get_probe_names();
void clear_probe_points();
void record_event_point(const std::string& node, double time, double value);
