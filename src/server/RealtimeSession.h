#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/HostConnection.h"

class Circuit;
class ResultPump;

// The current real-time run: its circuit and the result pump that streams
// it to the host connection that started it.
//
// There is at most one run. Starting a new one first stops the old run,
// ends its pump and frees its circuit, so the old circuit never touches the
// new one's Simulator and memory does not grow from run to run.
//
// Threads: every operation runs on the host thread (the WebSocket event
// loop), one message at a time; the pump and the Simulator have threads of
// their own, which the session stops before it frees what they use.
class RealtimeSession
{
public:
    // Builds the circuit of a circuit text; may throw.
    using CircuitBuilder = std::function<std::unique_ptr<Circuit>(const std::string& text)>;

    // Circuits are built by `builder`, or by the Circuit constructor when
    // none is given.
    explicit RealtimeSession(CircuitBuilder builder = {});
    // Ends the run (as end()).
    ~RealtimeSession();

    RealtimeSession(const RealtimeSession&) = delete;
    RealtimeSession& operator=(const RealtimeSession&) = delete;

    // The session of the engine process, which the "tavrolin" handler uses.
    static RealtimeSession& engine();

    // Ends the current run, builds the circuit of `text`, starts its run,
    // logs "StartSim_Ok" and starts its pump on `connection`. When the circuit
    // cannot be built or started, logs an error line naming the failure,
    // leaves no current circuit and starts neither run nor pump: false.
    bool start(const std::string& text, std::shared_ptr<HostConnection> connection);

    // Run controls; nothing without a current circuit.
    void stop();
    void pause();
    void resume();
    // Sets the speed factor for the host's speed text (see
    // speed_factor_from_text); a text that is no number logs a line and sets
    // 0.8.
    void setSpeed(const std::string& text);

    // Applies a property update to the current circuit: whether it was
    // applied, or nothing without a current circuit. A component that fails
    // while it takes the value logs an error line; the update then counts as
    // not applied.
    std::optional<bool> update(const std::string& componentId, const std::string& propertyId, const std::string& value);

    // Stops the run and its pump, waits for them and frees the circuit.
    void end();

    Circuit* circuit() const { return m_circuit.get(); }
    ResultPump* pump() const { return m_pump.get(); }

private:
    CircuitBuilder m_builder;
    // Declared before the pump: the pump goes first, while the circuit whose
    // records it reads still exists.
    std::unique_ptr<Circuit> m_circuit;
    std::unique_ptr<ResultPump> m_pump;
};
