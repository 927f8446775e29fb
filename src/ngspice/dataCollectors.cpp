/*
 * Turns libngspice's per-point callbacks into probe-table points. A VectorPlan maps each vector
 * index of a plot to the probes, ammeters, scale kind and event-node flag it feeds.
 * announce_vectors builds the announced plan; each record reuses it when the names match pointer
 * for pointer, and otherwise gets a throwaway plan. SendData drops rows libngspice adds while its
 * event functions are registered, then picks the AC, DC or transient collector by
 * run_state().analysis_kind. Each collector records the gathered values at the scale vector's
 * value. The event callbacks keep node names by index, record event points, and call the optional
 * points-collected hook.
 */
#include "ngspice/dataCollectors.h"

#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
// This is the divisor of the node-voltage difference: 2 mV across the part gives 2 A.
constexpr double ammeter_resistance = 0.001;  // ohms, the host's ammeter part

enum class Scale : uint8_t { None, Time, Sweep, Frequency };

// An ammeter whose node (bit 0: first, bit 1: second) is this vector.
struct AmmeterNodes
{
    uint32_t ammeter;
    // Bit value 1 is the first node, 2 the second, and 3 both.
    uint8_t nodes;
};

// What one vector of a plot feeds.
struct Slot
{
    std::vector<uint32_t> probes;  // table indices of the probes observing it
    std::vector<AmmeterNodes> ammeters;
    Scale scale = Scale::None;
    bool eventVector = false;  // "V(<event node>)"
    // Set once per plan, so markAnalogEventNode runs at most once per vector.
    bool marked = false;       // already marked as an analog event node
};

// The vectors of one plot, index by index, and what each one feeds.
struct VectorPlan
{
    // plan_fits compares these pointers, not the texts. A record whose names are equal text at
    // other addresses therefore gets a plan of its own.
    std::vector<const char*> names;  // as announced: ngspice reports each point with these same texts
    std::vector<Slot> slots;
    std::vector<std::vector<uint32_t>> ammeterProbes;  // per ammeter: the probes named like it

    // Rows libngspice adds when its event functions are registered.
    bool firstRow = true;
    std::vector<double> previousRow;
    std::vector<double> row;  // the present one; kept to spare allocations

    // Per point; kept to spare allocations.
    std::vector<ProbeValue> values;
    std::vector<ProbeValue> more;
};

void (*points_collected_hook)() = nullptr;

// A view, not a copy: the collectors run once per ngspice point.
std::string_view vector_name(const char* name)
{
    return name != nullptr ? std::string_view(name) : std::string_view();
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether any probe of the run observes the vector.
bool is_probed(std::string_view vectorName)
{
    // The check uses the run's copy of the names, while probes_named takes indices from
    // get_probe_names(). A vector therefore feeds a probe only when both lists name it.
    for (const std::string& probeName : run_state().probe_names)
        if (same_vector_name(probeName, vectorName))
            return true;
    return false;
}

// Whether the vector name is "V(" + node + ")", compared as
// same_vector_name does, without building that text.
bool names_event_node(std::string_view vectorName, std::string_view node)
{
    // The length test stands for the three added characters: node "n1" matches only a
    // five-character name such as "V(n1)". The prefix also goes through same_vector_name, so its
    // case rule covers "V(" too.
    return vectorName.size() == node.size() + 3 && same_vector_name(vectorName.substr(0, 2), "V(")
           && vectorName.back() == ')' && same_vector_name(vectorName.substr(2, node.size()), node);
}

bool is_event_vector(std::string_view name)
{
    for (const auto& node : run_state().event_node_names)
        if (names_event_node(name, node.second))
            return true;
    return false;
}

Scale scale_of(std::string_view name)
{
    // These are exact, case-sensitive matches, unlike the probe and node name comparisons.
    if (name == "time")
        return Scale::Time;
    if (name == "v-sweep")
        return Scale::Sweep;
    if (name == "frequency")
        return Scale::Frequency;
    return Scale::None;
}

std::vector<uint32_t> probes_named(const std::vector<std::string>& table, std::string_view name)
{
    std::vector<uint32_t> probes;
    // Every matching index is kept, so probes with equal names each receive the point.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (same_vector_name(table[i], name))
            probes.push_back(static_cast<uint32_t>(i));
    return probes;
}

// Maps every vector to what it feeds, from the run's probes, ammeters and
// event nodes as they stand.
void build_plan(VectorPlan& plan, const std::vector<const char*>& names)
{
    // The plan reads probes, ammeters and event nodes as they stand now, so it is rebuilt from
    // scratch. Resetting firstRow and previousRow restarts added-row detection for the new plot.
    const BridgeRunState& state = run_state();
    const std::vector<std::string> table = get_probe_names();
    plan.names = names;
    // assign also clears marked, so event nodes are marked again for a new plot.
    plan.slots.assign(names.size(), Slot{});
    plan.firstRow = true;
    plan.previousRow.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = vector_name(names[i]);
        Slot& slot = plan.slots[i];
        slot.scale = scale_of(name);
        if (is_probed(name))
            slot.probes = probes_named(table, name);
        for (std::size_t a = 0; a < state.ammeter_list.size(); ++a) {
            uint8_t nodes = 0;
            const auto& ammeterNodes = state.ammeter_list[a].nodes;
            // Only an ammeter's first two nodes count, and an empty node name never matches.
            for (std::size_t k = 0; k < ammeterNodes.size() && k < 2; ++k)
                if (!ammeterNodes[k].first.empty() && same_vector_name(ammeterNodes[k].first, name))
                    nodes |= static_cast<uint8_t>(1u << k);
            if (nodes != 0)
                slot.ammeters.push_back({static_cast<uint32_t>(a), nodes});
        }
        slot.eventVector = is_event_vector(name);
    }
    // This list runs parallel to ammeter_list: entry a holds the probes named like ammeter a.
    plan.ammeterProbes.clear();
    for (const AmmeterProbe& ammeter : state.ammeter_list)
        plan.ammeterProbes.push_back(probes_named(table, ammeter.name));
}

VectorPlan& announced_plan()
{
    static VectorPlan* const plan = new VectorPlan();
    return *plan;
}

bool plan_fits(const VectorPlan& plan, pvecvaluesall values)
{
    // An empty plan never fits. Before any announcement, or after forget_announced_vectors, every
    // record therefore gets a plan of its own.
    if (plan.names.empty() || static_cast<std::size_t>(values->veccount) != plan.names.size())
        return false;
    for (int i = 0; i < values->veccount; ++i)
        if (values->vecsa[i] != nullptr && values->vecsa[i]->name != plan.names[i])
            return false;
    return true;
}

// The announced plan when the record is of the announced plot, else a plan
// made for this record alone.
VectorPlan& plan_for(pvecvaluesall values, VectorPlan& own)
{
    VectorPlan& announced = announced_plan();
    if (plan_fits(announced, values))
        return announced;
    std::vector<const char*> names;
    for (int i = 0; i < values->veccount; ++i)
        names.push_back(values->vecsa[i] != nullptr ? values->vecsa[i]->name : nullptr);
    // own is the caller's local, so this plan, with its firstRow state, lasts for one record only.
    build_plan(own, names);
    return own;
}

bool usable(pvecvaluesall values)
{
    return values != nullptr && values->vecsa != nullptr;
}

void collect_ammeters(const Slot& slot, const VectorPlan& plan, double value, std::vector<ProbeValue>& currents)
{
    for (const AmmeterNodes& touched : slot.ammeters) {
        AmmeterProbe& ammeter = run_state().ammeter_list[touched.ammeter];
        for (std::size_t k = 0; k < 2; ++k) {
            if ((touched.nodes & (1u << k)) == 0)
                continue;
            ammeter.nodes[k].second = value;
            ++ammeter.count;
        }
        // count tallies node updates since the last current, and the current is formed when it
        // reaches 2. Example: nodes at 1.002 V and 1.000 V give 0.002 / 0.001 = 2 A, which is
        // pushed to every probe named like the ammeter.
        if (ammeter.count == 2 && ammeter.nodes.size() == 2) {
            const double current = (ammeter.nodes[0].second - ammeter.nodes[1].second) / ammeter_resistance;
            // The first character is lowered in run_state() itself, so later build_plan calls
            // match probes against the lowered name.
            if (!ammeter.name.empty())
                ammeter.name[0] = ascii_lower(ammeter.name[0]);
            for (uint32_t probe : plan.ammeterProbes[touched.ammeter])
                currents.push_back({probe, current});
            ammeter.count = 0;
        }
    }
}

void collect_tran(VectorPlan& plan, pvecvaluesall values)
{
    const BridgeRunState& state = run_state();
    std::vector<ProbeValue>& volts = plan.values;
    std::vector<ProbeValue>& currents = plan.more;
    volts.clear();
    currents.clear();
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        Slot& slot = plan.slots[static_cast<std::size_t>(i)];
        if (slot.eventVector && !slot.marked) {
            probe_table().markAnalogEventNode(vector_name(entry->name));
            slot.marked = true;
        }
        const bool scale = slot.scale == Scale::Time && entry->creal >= state.analysis_start;
        for (uint32_t probe : slot.probes)
            volts.push_back({probe, entry->creal});
        if (!slot.ammeters.empty())
            collect_ammeters(slot, plan, entry->creal, currents);
        // Vectors are visited in index order and the point is recorded at the time vector, so only
        // vectors before it feed this point. A time below analysis_start records nothing; the loop
        // runs on, still updating ammeters and marking event nodes.
        if (scale) {
            if (!volts.empty())
                probe_table().recordMatchedPoints(entry->creal, volts, VOLT_DATA);
            if (!currents.empty())
                probe_table().recordMatchedPoints(entry->creal, currents, CURRENT_DATA);
            return;
        }
    }
}

void collect_dc(VectorPlan& plan, pvecvaluesall values)
{
    std::vector<ProbeValue>& volts = plan.values;
    volts.clear();
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const Slot& slot = plan.slots[static_cast<std::size_t>(i)];
        for (uint32_t probe : slot.probes)
            volts.push_back({probe, entry->creal});
        // There is no start filter here: every sweep value is recorded, with the probed vectors
        // that precede the sweep vector.
        if (slot.scale == Scale::Sweep) {
            probe_table().recordMatchedPoints(entry->creal, volts, VOLT_DATA);
            return;
        }
    }
}

void collect_ac(VectorPlan& plan, pvecvaluesall values)
{
    const BridgeRunState& state = run_state();
    std::vector<ProbeValue>& gains = plan.values;
    std::vector<ProbeValue>& phases = plan.more;
    gains.clear();
    phases.clear();
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const Slot& slot = plan.slots[static_cast<std::size_t>(i)];
        const bool scale = slot.scale == Scale::Frequency && entry->creal >= state.analysis_start;
        if (entry->is_complex && !slot.probes.empty()) {
            // Gain is in dB from the magnitude and phase is in degrees: 1 + 1i gives |z| ≈ 1.414,
            // about 3.01 dB and 45°. Non-complex vectors feed no gain or phase.
            const double gain = 20.0 * std::log10(std::hypot(entry->creal, entry->cimag));
            const double phase = std::atan2(entry->cimag, entry->creal) * degrees_per_radian;
            for (uint32_t probe : slot.probes) {
                gains.push_back({probe, gain});
                phases.push_back({probe, phase});
            }
        }
        if (scale) {
            // Both lists are recorded at the frequency vector's real part, even when they are
            // empty.
            probe_table().recordMatchedPoints(entry->creal, gains, GAIN_DATA);
            probe_table().recordMatchedPoints(entry->creal, phases, PHASE_DATA);
            return;
        }
    }
}

// Whether the row is one libngspice adds to its own run's rows while its
// event functions are registered (only rows of the announced plot).
bool is_added_row(VectorPlan& plan, pvecvaluesall values)
{
    // The flag is read once and cleared, so it holds only for the first row this plan sees.
    const bool first = plan.firstRow;
    plan.firstRow = false;
    for (int i = 0; i < values->veccount; ++i) {
        const pvecvalues entry = values->vecsa[i];
        if (entry == nullptr)
            continue;
        const Scale scale = plan.slots[static_cast<std::size_t>(i)].scale;
        // A time scale drops only the very first row of a uic transient, and only when that row's
        // time is exactly 0.
        if (scale == Scale::Time)
            return first && run_state().uic_transient && entry->creal == 0;
        if (scale != Scale::Sweep)
            continue;
        // The first row of each inner sweep comes twice, the same bits both
        // times: the second is dropped.
        std::vector<double>& row = plan.row;
        row.clear();
        for (int j = 0; j < values->veccount; ++j) {
            const pvecvalues value = values->vecsa[j];
            row.push_back(value != nullptr ? value->creal : 0);
            row.push_back(value != nullptr ? value->cimag : 0);
        }
        // Every real and imaginary part is compared bit for bit. previousRow is replaced either
        // way, so rows A, A, A drop the second and the third.
        const bool repeated = !first && row.size() == plan.previousRow.size()
                              && std::memcmp(row.data(), plan.previousRow.data(), row.size() * sizeof(double)) == 0;
        plan.previousRow.swap(row);
        return repeated;
    }
    // Rows without a time or sweep vector, such as AC rows, are never dropped.
    return false;
}

void points_collected()
{
    if (points_collected_hook != nullptr)
        points_collected_hook();
}

void collect_with_plan(pvecvaluesall values, void (*collect)(VectorPlan&, pvecvaluesall))
{
    // Unlike SendData, this path neither drops added rows nor calls the points-collected hook.
    if (!usable(values))
        return;
    VectorPlan own;
    collect(plan_for(values, own), values);
}

}  // namespace

void collect_tran_point(pvecvaluesall values)
{
    collect_with_plan(values, collect_tran);
}

void collect_dc_point(pvecvaluesall values)
{
    collect_with_plan(values, collect_dc);
}

void collect_ac_point(pvecvaluesall values)
{
    collect_with_plan(values, collect_ac);
}

void announce_vectors(pvecinfoall info)
{
    std::vector<const char*> names;
    if (info != nullptr && info->vecs != nullptr)
        for (int i = 0; i < info->veccount; ++i)
            names.push_back(info->vecs[i] != nullptr ? info->vecs[i]->vecname : nullptr);
    // A null info leaves an empty plan, which then fits no record.
    build_plan(announced_plan(), names);
}

void forget_announced_vectors()
{
    build_plan(announced_plan(), {});
}

void set_points_collected_hook(void (*hook)())
{
    points_collected_hook = hook;
}

namespace ngspice_callbacks {

int SendData(pvecvaluesall values, int, int, void*)
{
    if (!usable(values))
        return 0;
    VectorPlan own;
    VectorPlan& plan = plan_for(values, own);
    // Added rows are filtered only while event functions are registered, and only on the announced
    // plan.
    if (run_state().event_functions && &plan == &announced_plan() && is_added_row(plan, values))
        return 0;
    switch (run_state().analysis_kind) {
    case ANALYSIS_AC:
        collect_ac(plan, values);
        break;
    case ANALYSIS_DC:
        collect_dc(plan, values);
        break;
    case ANALYSIS_TRAN:
        collect_tran(plan, values);
        break;
    default:
        break;
    }
    // The hook runs after every usable record, even when no analysis kind matches.
    points_collected();
    return 0;
}

int SendInitEvtData(int index, int maxIndex, char* name, char* type, int, void*)
{
    const std::string nodeName = name != nullptr ? name : "";
    // A repeated index replaces the earlier name.
    run_state().event_node_names[index] = nodeName;
    // The announced plot's vectors may name this node.
    VectorPlan& plan = announced_plan();
    // Event nodes may be announced after the plot's vectors, so every slot's eventVector is
    // recomputed here; marked flags are left as they are.
    for (std::size_t i = 0; i < plan.slots.size(); ++i)
        plan.slots[i].eventVector = is_event_vector(vector_name(plan.names[i]));
    std::cout << "[XSPICE] Event Node Initialized: Index=" << index << "/" << maxIndex << ", Name='" << nodeName
              << "', Type='" << (type != nullptr ? type : "") << "'" << std::endl;
    return 0;
}

int SendEvtData(int index, double time, double value, char* state, void*, int, int, int, void*)
{
    std::ostringstream line;
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    line.imbue(std::locale::classic());
    line << "[XSPICE] Event Data: Time=" << time << "s, NodeIndex=" << index << ", State='"
         << (state != nullptr ? state : "") << "', Voltage=" << value;
    std::cout << line.str() << std::endl;

    // An index that was never announced names no node: nothing to store.
    const auto& names = run_state().event_node_names;
    const auto node = names.find(index);
    if (node != names.end()) {
        record_event_point(node->second, time, value);
        points_collected();
    }
    return 0;
}

}  // namespace ngspice_callbacks
