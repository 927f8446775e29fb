#include "ngspice/dataCollectors.h"

#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"

#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double ammeter_resistance = 0.001;  // ohms, the host's ammeter part

// Whether any probe observes the vector. Each vector is listed once per
// point however many probes observe it: every such probe takes it from the
// list, so it must not arrive twice.
bool is_probed(std::string_view vectorName)
{
    for (const std::string& probeName : run_state().probe_names)
        if (same_vector_name(probeName, vectorName))
            return true;
    return false;
}

// A view, not a copy: the collectors run once per ngspice point.
std::string_view vector_name(const vecvalues& entry)
{
    return entry.name != nullptr ? std::string_view(entry.name) : std::string_view();
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void collect_ammeter_values(std::string_view name, double value, std::vector<NamedValue>& currents)
{
    for (AmmeterProbe& ammeter : run_state().ammeter_list) {
        for (auto& node : ammeter.nodes) {
            if (node.first.empty() || !same_vector_name(node.first, name))
                continue;
            node.second = value;
            ++ammeter.count;
        }
        if (ammeter.count == 2 && ammeter.nodes.size() == 2) {
            const double current = (ammeter.nodes[0].second - ammeter.nodes[1].second) / ammeter_resistance;
            if (!ammeter.name.empty())
                ammeter.name[0] = ascii_lower(ammeter.name[0]);
            currents.push_back({ammeter.name, current});
            ammeter.count = 0;
        }
    }
}

// Whether the vector name is "V(" + node + ")", compared as
// same_vector_name does, without building that text.
bool names_event_node(std::string_view vectorName, std::string_view node)
{
    return vectorName.size() == node.size() + 3 && same_vector_name(vectorName.substr(0, 2), "V(")
           && vectorName.back() == ')' && same_vector_name(vectorName.substr(2, node.size()), node);
}

void mark_analog_event_node(std::string_view name)
{
    for (const auto& node : run_state().event_node_names) {
        if (names_event_node(name, node.second)) {
            probe_table().markAnalogEventNode(name);
            return;
        }
    }
}

}  // namespace

void collect_tran_point(pvecvaluesall values)
{
    if (values == nullptr || values->vecsa == nullptr)
        return;
    const BridgeRunState& state = run_state();
    std::vector<NamedValue> volts;
    std::vector<NamedValue> currents;
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const std::string_view name = vector_name(*entry);
        if (!state.event_node_names.empty())
            mark_analog_event_node(name);
        const bool scale = name == "time" && entry->creal >= state.analysis_start;
        if (is_probed(name))
            volts.push_back({std::string(name), entry->creal});
        collect_ammeter_values(name, entry->creal, currents);
        if (scale) {
            if (!volts.empty())
                record_voltage_points(entry->creal, volts);
            if (!currents.empty())
                record_probe_points(entry->creal, currents, CURRENT_DATA);
            return;
        }
    }
}

void collect_dc_point(pvecvaluesall values)
{
    if (values == nullptr || values->vecsa == nullptr)
        return;
    std::vector<NamedValue> volts;
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const std::string_view name = vector_name(*entry);
        if (is_probed(name))
            volts.push_back({std::string(name), entry->creal});
        if (name == "v-sweep") {
            record_voltage_points(entry->creal, volts);
            return;
        }
    }
}

void collect_ac_point(pvecvaluesall values)
{
    if (values == nullptr || values->vecsa == nullptr)
        return;
    const BridgeRunState& state = run_state();
    std::vector<NamedValue> gains;
    std::vector<NamedValue> phases;
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const std::string_view name = vector_name(*entry);
        const bool scale = name == "frequency" && entry->creal >= state.analysis_start;
        if (entry->is_complex && is_probed(name)) {
            const double magnitude = std::hypot(entry->creal, entry->cimag);
            gains.push_back({std::string(name), 20.0 * std::log10(magnitude)});
            phases.push_back({std::string(name), std::atan2(entry->cimag, entry->creal) * degrees_per_radian});
        }
        if (scale) {
            record_probe_points(entry->creal, gains, GAIN_DATA);
            record_probe_points(entry->creal, phases, PHASE_DATA);
            return;
        }
    }
}

namespace ngspice_callbacks {

int SendData(pvecvaluesall values, int, int, void*)
{
    switch (run_state().analysis_kind) {
    case ANALYSIS_AC:
        collect_ac_point(values);
        break;
    case ANALYSIS_DC:
        collect_dc_point(values);
        break;
    case ANALYSIS_TRAN:
        collect_tran_point(values);
        break;
    default:
        break;
    }
    return 0;
}

int SendInitEvtData(int index, int maxIndex, char* name, char* type, int, void*)
{
    const std::string nodeName = name != nullptr ? name : "";
    run_state().event_node_names[index] = nodeName;
    std::cout << "[XSPICE] Event Node Initialized: Index=" << index << "/" << maxIndex << ", Name='" << nodeName
              << "', Type='" << (type != nullptr ? type : "") << "'" << std::endl;
    return 0;
}

int SendEvtData(int index, double time, double value, char* state, void*, int, int, int, void*)
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "[XSPICE] Event Data: Time=" << time << "s, NodeIndex=" << index << ", State='"
         << (state != nullptr ? state : "") << "', Voltage=" << value;
    std::cout << line.str() << std::endl;

    // An index that was never announced names no node: nothing to store.
    const auto& names = run_state().event_node_names;
    const auto node = names.find(index);
    if (node != names.end())
        record_event_point(node->second, time, value);
    return 0;
}

}  // namespace ngspice_callbacks
