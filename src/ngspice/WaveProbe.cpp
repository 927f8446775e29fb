#include "ngspice/WaveProbe.h"

#include "ngspice/bridgeRunState.h"
#include "utils/utils.h"

#include <mutex>
#include <stdexcept>

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// NaN levels compare unequal, so such a probe never equals another.
bool same_probe(const WaveProbe& a, const WaveProbe& b)
{
    return a.name == b.name && a.type == b.type && a.highLevel == b.highLevel && a.lowLevel == b.lowLevel;
}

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
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

double digital_level(double value, double highLevel, double lowLevel)
{
    if (value >= highLevel)
        return 1.0;
    if (value <= lowLevel)
        return 0.0;
    return 0.5;
}

void ProbeTable::add(const WaveProbe& probe, int32_t analysisKind)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    for (const WaveProbe& existing : probes_)
        if (same_probe(existing, probe))
            return;

    WaveProbe added;
    added.name = probe.name;
    added.type = probe.type;
    added.highLevel = probe.highLevel;
    added.lowLevel = probe.lowLevel;
    if (analysisKind == ANALYSIS_AC) {
        added.gainData.reserve(probe_point_limit);
        added.phaseData.reserve(probe_point_limit);
    } else if (analysisKind == ANALYSIS_DC || analysisKind == ANALYSIS_TRAN) {
        added.voltData.reserve(probe_point_limit);
        added.currentData.reserve(probe_point_limit);
    }
    added.digitalData.reserve(probe_point_limit);
    probes_.push_back(std::move(added));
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
}

void ProbeTable::store(double x, const std::vector<NamedValue>& values, std::vector<WavePoint> WaveProbe::*target)
{
    for (WaveProbe& probe : probes_) {
        for (const NamedValue& entry : values) {
            if (!same_vector_name(entry.name, probe.name))
                continue;
            if (probe.type == analog_probe) {
                (probe.*target).push_back({x, entry.value});
            } else if (probe.type == digital_probe) {
                if (!isAnalogEventNode(probe.name))
                    probe.digitalData.push_back({x, digital_level(entry.value, probe.highLevel, probe.lowLevel)});
            }
        }
    }
}

void ProbeTable::recordVoltagePoints(double x, const std::vector<NamedValue>& values)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    store(x, values, &WaveProbe::voltData);
}

void ProbeTable::recordProbePoints(double x, const std::vector<NamedValue>& values, unsigned dataType)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    std::vector<WavePoint> WaveProbe::*target = list_of_type(dataType);
    if (target == nullptr) {
        for (const WaveProbe& probe : probes_)
            for (const NamedValue& entry : values)
                if (same_vector_name(entry.name, probe.name))
                    throw std::invalid_argument("Invalid DATATYPE");
        return;
    }
    store(x, values, target);
}

void ProbeTable::recordEventPoint(const std::string& node, double time, double value, double analysisStart)
{
    if (time < analysisStart)
        return;
    std::unique_lock<std::shared_mutex> guard(lock_);
    const std::string name = "V(" + node + ")";
    for (WaveProbe& probe : probes_) {
        if (!same_vector_name(probe.name, name))
            continue;
        if (probe.type == digital_probe)
            probe.digitalData.push_back({time, digital_level(value, probe.highLevel, probe.lowLevel)});
        else if (probe.type == analog_probe && !isAnalogEventNode(name))
            probe.voltData.push_back({time, value});
    }
}

void ProbeTable::markAnalogEventNode(std::string_view vectorName)
{
    analogEventNodes_.insert(to_lower(std::string(vectorName)));
}

bool ProbeTable::isAnalogEventNode(const std::string& vectorName) const
{
    return !analogEventNodes_.empty() && analogEventNodes_.count(to_lower(vectorName)) != 0;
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

void add_probe(WaveProbe probe)
{
    probe_table().add(probe, run_state().analysis_kind);
}

std::vector<std::string> get_probe_names()
{
    return probe_table().names();
}

void clear_probe_points()
{
    probe_table().clearPoints();
}

void record_voltage_points(double x, const std::vector<NamedValue>& values)
{
    probe_table().recordVoltagePoints(x, values);
}

void record_probe_points(double x, const std::vector<NamedValue>& values, unsigned dataType)
{
    probe_table().recordProbePoints(x, values, dataType);
}

void record_event_point(const std::string& node, double time, double value)
{
    probe_table().recordEventPoint(node, time, value, run_state().analysis_start);
}
