/*
 * Serves the analysis host requests: probe nodes are named and registered, a netlist within the
 * size limit runs in a worker behind one process-wide lock, and a finished run's probes, errors
 * and warnings become the JSON reply. answer_analysis gives the reply text as sent, and
 * run_analysis parses that text back into a JSON value.
 */
#include "ngspice/analysisRequest.h"

#include "ngspice/NgSpiceCircuit.h"
#include "ngspice/analysisWorker.h"
#include "ngspice/replyWriter.h"

#include <iostream>
#include <mutex>

const char* const point_limit_text =
    "The drawing failed. The data volume is too large (>100,000 points). Please adjust the simulation step size or "
    "reduce the number of detection points";
const char* const time_out_text = "The drawing failed. Simulation timed out.";
const char* const netlist_too_large_text = "The drawing failed. The netlist is larger than 8 MiB.";
const char* const load_failure_text = "The drawing failed. ngspice could not load the circuit.";

namespace {

nlohmann::json points_to_json(const std::vector<WavePoint>& points)
{
    // Starting from an empty array makes a probe without points serialise as [] rather than null,
    // so every list key holds an array.
    nlohmann::json list = nlohmann::json::array();
    for (const WavePoint& point : points)
        list.push_back(nlohmann::json::array({point.x, point.y}));
    return list;
}

}  // namespace

std::string probe_name_for_node(const std::string& node)
{
    // NaN compares unequal to 0 too.
    if (NgSpiceCircuit::parseDouble(node) != 0)
        return "V(" + node + ")";

    std::string name = node;
    // Only an ASCII capital first letter is lowered, whatever the locale; the rest of the text is
    // kept as written.
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

void add_probe_node(const std::string& node, int32_t type, double lowLevel, double highLevel)
{
    WaveProbe probe;
    probe.name = probe_name_for_node(node);
    probe.type = type;
    probe.highLevel = highLevel;
    probe.lowLevel = lowLevel;
    add_probe(std::move(probe));
}

nlohmann::json wave_probe_to_json(const WaveProbe& probe)
{
    return nlohmann::json{
        {"id", probe.name},
        {"voltData", points_to_json(probe.voltData)},
        {"gainData", points_to_json(probe.gainData)},
        {"phaseData", points_to_json(probe.phaseData)},
        {"currentData", points_to_json(probe.currentData)},
        {"digitalData", points_to_json(probe.digitalData)},
    };
}

bool probes_exceed_points(const std::vector<WaveProbe>& probes, std::size_t count)
{
    for (const WaveProbe& probe : probes) {
        for (const auto* list :
             {&probe.voltData, &probe.gainData, &probe.phaseData, &probe.currentData, &probe.digitalData})
            if (list->size() > count)
                return true;
    }
    return false;
}

AnalysisReplyText answer_analysis(const std::string& netlist, std::chrono::milliseconds wait)
{
    // The deadline is taken before the size check and the lock, so time spent waiting on
    // requestMutex counts against `wait`.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (netlist.size() > max_netlist_bytes) {
        std::cerr << "Netlist of " << netlist.size() << " bytes refused (at most " << max_netlist_bytes << ")"
                  << std::endl;
        return {error_reply_text({netlist_too_large_text}), false};
    }
    // Host messages arrive one at a time; this only guards other callers.
    static std::mutex requestMutex;
    std::lock_guard<std::mutex> oneRequest(requestMutex);
    const WorkerReply reply = run_in_worker(netlist, probe_table().copy(), deadline);
    return {reply.text, reply.timedOut};
}

AnalysisOutcome run_analysis(const std::string& netlist, std::chrono::milliseconds wait)
{
    const AnalysisReplyText answer = answer_analysis(netlist, wait);
    return {nlohmann::json::parse(answer.text), answer.timedOut};
}

nlohmann::json analysis_reply(const std::vector<WaveProbe>& probes, std::vector<std::string> errors,
                              const std::vector<std::string>& warnings, bool circuitLoaded)
{
    // errors arrives by value so these texts can be appended and then moved into the reply.
    if (!circuitLoaded && errors.empty())
        errors.push_back(load_failure_text);
    // The waves are still sent along with this error.
    if (probes_exceed_points(probes, probe_point_limit))
        errors.push_back(point_limit_text);

    nlohmann::json waves = nlohmann::json::array();
    for (const WaveProbe& probe : probes)
        waves.push_back(wave_probe_to_json(probe));
    nlohmann::json reply{{"ngspiceWaveVector", std::move(waves)}};
    if (!errors.empty())
        reply["ngspiceErrorMes"] = std::move(errors);
    if (!warnings.empty())
        reply["ngspiceWarningMes"] = warnings;
    return reply;
}

std::string reply_text(const nlohmann::json& reply)
{
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
