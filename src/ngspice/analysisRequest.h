#pragma once

#include "ngspice/WaveProbe.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The two host requests of analysis runs, as the host-protocol handler
// serves them: registering a probe node, and running a netlist through
// ngspice with the reply built from the probe table and ngspice's messages.

// How long a request waits for its analysis before answering with the
// time-out text; the run is then asked to stop, without waiting for it.
inline constexpr std::chrono::milliseconds analysis_wait{10000};

// The largest netlist the engine runs; a larger one is answered with
// netlist_too_large_text at once.
inline constexpr std::size_t max_netlist_bytes = 8u << 20;

extern const char* const point_limit_text;
extern const char* const time_out_text;
extern const char* const netlist_too_large_text;
// Answer when ngspice could not be initialised or refused the circuit
// without saying why.
extern const char* const load_failure_text;

// A node text that reads as a non-zero number (or NaN) names the voltage
// vector "V(node)"; any other text names a vector itself, its first
// character lower-cased as ngspice writes its names ("Out" -> "out").
std::string probe_name_for_node(const std::string& node);

// Registers the probe of a node (unless an equal one is registered).
void add_probe_node(const std::string& node, int32_t type, double lowLevel, double highLevel);

// {"id": name, "voltData": [[x, y], ...], "gainData", "phaseData",
//  "currentData", "digitalData"}; every list key is always present.
nlohmann::json wave_probe_to_json(const WaveProbe& probe);

// Whether any point list of any probe holds more than `count` points.
bool probes_exceed_points(const std::vector<WaveProbe>& probes, std::size_t count);

struct AnalysisReplyText
{
    std::string text;  // as sent to the host
    bool timedOut = false;
};

// Runs the netlist through ngspice in a worker process (analysisWorker.h)
// with the registered probes and writes the reply text: the probe table as
// "ngspiceWaveVector", and ngspice's errors and warnings (when there are
// any) as "ngspiceErrorMes" and "ngspiceWarningMes". `wait` covers the whole
// request; when it passes, the reply is the time-out text alone. A netlist
// above max_netlist_bytes is not run.
AnalysisReplyText answer_analysis(const std::string& netlist, std::chrono::milliseconds wait = analysis_wait);

struct AnalysisOutcome
{
    nlohmann::json reply;
    bool timedOut = false;
};

// answer_analysis() with the reply as a JSON value.
AnalysisOutcome run_analysis(const std::string& netlist, std::chrono::milliseconds wait = analysis_wait);

// The reply of a completed run: the probes as "ngspiceWaveVector", the
// errors (with the point-limit text when a list holds too many points) and
// the warnings when there are any. A circuit that ngspice did not take
// always comes with an error, even when ngspice gave no reason.
nlohmann::json analysis_reply(const std::vector<WaveProbe>& probes, std::vector<std::string> errors,
                              const std::vector<std::string>& warnings, bool circuitLoaded);

// The reply as sent: compact, keys sorted; bytes that are not valid UTF-8
// (ngspice echoes netlist text as it gets it) become U+FFFD instead of
// failing the reply.
std::string reply_text(const nlohmann::json& reply);
