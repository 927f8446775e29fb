/*
 * Keeps the process-wide probe table: the probes the host registers and the points each run
 * delivers for them. add deduplicates through a hash set of name, type and levels.
 * recordMatchedPoints and recordEventPoint append points under the exclusive lock and count them
 * in pending_, which clearPoints and drainPoints reset. A probe whose vector is an event node also
 * sent as analog data is flagged, so it does not get the events too.
 */
#include "ngspice/WaveProbe.h"

#include "ngspice/bridgeRunState.h"
#include "utils/utils.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// -0.0 and 0.0 are equal levels and must hash alike.
std::size_t hash_level(double level)
{
    return std::hash<double>()(level == 0 ? 0.0 : level);
}

// Maps a data type to its list as a pointer to member; any other type gives null, so digitalData
// cannot be chosen this way.
std::vector<WavePoint> WaveProbe::*list_of_type(unsigned dataType)
{
    switch (dataType) {
    case VOLT_DATA:
        return &WaveProbe::voltData;
    case PHASE_DATA:
        return &WaveProbe::phaseData;
    case GAIN_DATA:
        return &WaveProbe::gainData;
    case CURRENT_DATA:
        return &WaveProbe::currentData;
    default:
        return nullptr;
    }
}

}  // namespace

bool same_vector_name(std::string_view a, std::string_view b)
{
    // Different lengths never match; otherwise each byte is compared after folding ASCII case, so
    // "V(OUT)" matches "v(out)".
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

double digital_level(double value, double highLevel, double lowLevel)
{
    // With highLevel 2 and lowLevel 0.8: 3.3 gives 1, 0.2 gives 0, 1.5 gives 0.5.
    if (value >= highLevel)
        return 1.0;
    if (value <= lowLevel)
        return 0.0;
    return 0.5;
}

std::size_t ProbeTable::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<std::string>()(key.name);
    // Folds the type hash and both level hashes into the name's hash, multiplying by 1000003
    // before each xor so the order of the parts matters.
    for (std::size_t part : {std::hash<int32_t>()(key.type), hash_level(key.high), hash_level(key.low)})
        hash = hash * 1000003u ^ part;
    return hash;
}

ProbeAdded ProbeTable::add(const WaveProbe& probe, int32_t /*analysisKind*/)
{
    // A name can be as long as a host message: ten thousand of them would
    // hold gigabytes.
    if (probe.name.size() > probe_name_limit) {
        std::cerr << "Add_ProbeNode: probe \"" << probe.name.substr(0, 32) << "...\" refused: its name is "
                  << probe.name.size() << " bytes long (at most " << probe_name_limit << ")" << std::endl;
        return ProbeAdded::Refused;
    }
    std::unique_lock<std::shared_mutex> guard(lock_);
    // A NaN level never equals another, so such a probe is always new and
    // is not kept among the keys.
    const bool comparable = !std::isnan(probe.highLevel) && !std::isnan(probe.lowLevel);
    Key key{probe.name, probe.type, probe.highLevel, probe.lowLevel};
    // Looked up before the capacity test, so re-registering an existing probe answers Duplicate
    // even when the table is full.
    if (comparable && keys_.count(key) != 0)
        return ProbeAdded::Duplicate;
    if (probes_.size() >= probe_table_capacity) {
        std::cerr << "Add_ProbeNode: probe \"" << probe.name << "\" refused: the probe table is full ("
                  << probe_table_capacity << " probes)" << std::endl;
        return ProbeAdded::Refused;
    }

    WaveProbe added;
    added.name = probe.name;
    added.type = probe.type;
    added.highLevel = probe.highLevel;
    added.lowLevel = probe.lowLevel;
    probes_.push_back(std::move(added));
    // analogEvent_ grows with probes_, so both stay index-aligned; a probe on a vector marked
    // earlier starts flagged.
    analogEvent_.push_back(isAnalogEventNode(probe.name));
    if (comparable)
        keys_.insert(std::move(key));
    return ProbeAdded::Added;
}

std::size_t ProbeTable::size() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    return probes_.size();
}

std::vector<std::string> ProbeTable::names() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    std::vector<std::string> result;
    result.reserve(probes_.size());
    for (const WaveProbe& probe : probes_)
        result.push_back(probe.name);
    return result;
}

void ProbeTable::clearPoints()
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    for (WaveProbe& probe : probes_) {
        probe.voltData.clear();
        probe.gainData.clear();
        probe.phaseData.clear();
        probe.currentData.clear();
        probe.digitalData.clear();
    }
    pending_ = 0;
}

void ProbeTable::storeValue(std::size_t index, double x, double value, std::vector<WavePoint> WaveProbe::*target)
{
    WaveProbe& probe = probes_[index];
    // Analog probes take the raw value in the chosen list. Digital probes take its level in
    // digitalData whatever the list is, unless flagged. Any other type stores nothing and leaves
    // pending_ unchanged.
    if (probe.type == analog_probe) {
        (probe.*target).push_back({x, value});
        ++pending_;
    } else if (probe.type == digital_probe && !analogEvent_[index]) {
        probe.digitalData.push_back({x, digital_level(value, probe.highLevel, probe.lowLevel)});
        ++pending_;
    }
}

void ProbeTable::recordMatchedPoints(double x, const std::vector<ProbeValue>& values, unsigned dataType)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    std::vector<WavePoint> WaveProbe::*target = list_of_type(dataType);
    if (target == nullptr) {
        // An unknown type throws only when there are values, and before any is stored.
        if (!values.empty())
            throw std::invalid_argument("Invalid DATATYPE");
        return;
    }
    for (const ProbeValue& entry : values)
        if (entry.probe < probes_.size())
            storeValue(entry.probe, x, entry.value, target);
}

void ProbeTable::recordEventPoint(const std::string& node, double time, double value, double analysisStart)
{
    if (time < analysisStart)
        return;
    std::unique_lock<std::shared_mutex> guard(lock_);
    const std::string name = "V(" + node + ")";
    // Every probe matching "V(node)" without regard to case gets the point, so probes differing
    // only in levels each receive it.
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        WaveProbe& probe = probes_[i];
        if (!same_vector_name(probe.name, name))
            continue;
        if (probe.type == digital_probe) {
            probe.digitalData.push_back({time, digital_level(value, probe.highLevel, probe.lowLevel)});
            ++pending_;
        } else if (probe.type == analog_probe && !analogEvent_[i]) {
            probe.voltData.push_back({time, value});
            ++pending_;
        }
    }
}

void ProbeTable::markAnalogEventNode(std::string_view vectorName)
{
    // The set is used without lock_; a name already present returns at once, so the probes are
    // rescanned only when a name is first marked.
    if (!analogEventNodes_.insert(to_lower(std::string(vectorName))).second)
        return;
    std::unique_lock<std::shared_mutex> guard(lock_);
    for (std::size_t i = 0; i < probes_.size(); ++i)
        if (same_vector_name(probes_[i].name, vectorName))
            analogEvent_[i] = true;
}

bool ProbeTable::isAnalogEventNode(const std::string& vectorName) const
{
    return !analogEventNodes_.empty() && analogEventNodes_.count(to_lower(vectorName)) != 0;
}

std::size_t ProbeTable::pendingPoints() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    return pending_;
}

std::vector<WaveProbe> ProbeTable::copy() const
{
    std::shared_lock<std::shared_mutex> guard(lock_);
    return probes_;
}

ProbeTable& probe_table()
{
    static ProbeTable* const table = new ProbeTable();
    return *table;
}

ProbeAdded add_probe(WaveProbe probe)
{
    return probe_table().add(probe, run_state().analysis_kind);
}

std::vector<std::string> get_probe_names()
{
    return probe_table().names();
}

void clear_probe_points()
{
    probe_table().clearPoints();
}

void record_event_point(const std::string& node, double time, double value)
{
    // analysis_start comes from the prepared netlist, so events before a transient's start time
    // are dropped.
    probe_table().recordEventPoint(node, time, value, run_state().analysis_start);
}
