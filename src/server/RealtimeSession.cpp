/*
 * Owns at most one running circuit and the ResultPump that streams its simulator's results to a
 * host connection. start ends any earlier run, builds a circuit with the builder, starts its
 * simulator and only then installs circuit and pump; stop, pause, resume, setSpeed and update
 * forward to the simulator or circuit and do nothing without one. end stops a running simulator,
 * then drops the pump before the circuit.
 */
#include "server/RealtimeSession.h"

#include <exception>
#include <iostream>

#include <nlohmann/json.hpp>

#include "framework/Circuit.h"
#include "kernel/Simulator.h"
#include "server/ResultPump.h"
#include "server/SimMessageHandler.h"

namespace {

// Host texts in our log lines: quoted and escaped, one line whatever they hold.
std::string quoted(const std::string& text)
{
    // error_handler_t::replace substitutes invalid UTF-8 instead of letting dump throw inside a
    // log line.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

RealtimeSession::RealtimeSession(CircuitBuilder builder) : m_builder(std::move(builder))
{
    // An empty builder falls back to constructing a Circuit from the text.
    if (!m_builder)
        m_builder = [](const std::string& text) { return std::make_unique<Circuit>(text); };
}

RealtimeSession::~RealtimeSession()
{
    end();
}

RealtimeSession& RealtimeSession::engine()
{
    // Function-local static: one session for the engine, built on first call.
    static RealtimeSession session;
    return session;
}

bool RealtimeSession::start(const std::string& text, std::shared_ptr<HostConnection> connection)
{
    // The earlier run ends first, so a failed start leaves neither circuit nor pump behind.
    end();

    std::unique_ptr<Circuit> circuit;
    try {
        circuit = m_builder(text);
    } catch (const std::exception& e) {
        std::cerr << "Error: Start_Tavrolin: the circuit could not be built: " << e.what() << std::endl;
        return false;
    } catch (...) {
        std::cerr << "Error: Start_Tavrolin: the circuit could not be built: unknown exception" << std::endl;
        return false;
    }
    if (!circuit) {
        std::cerr << "Error: Start_Tavrolin: the circuit could not be built" << std::endl;
        return false;
    }
    try {
        circuit->getSimulator()->startSim(false);
    } catch (const std::exception& e) {
        std::cerr << "Error: Start_Tavrolin: the circuit could not be started: " << e.what() << std::endl;
        return false;
    } catch (...) {
        std::cerr << "Error: Start_Tavrolin: the circuit could not be started: unknown exception" << std::endl;
        return false;
    }
    // The circuit is kept only once startSim succeeded; on any failure above, the local pointer
    // destroys it.
    m_circuit = std::move(circuit);
    std::cout << "StartSim_Ok" << std::endl;
    m_pump = std::make_unique<ResultPump>(*m_circuit->getSimulator(), std::move(connection));
    return true;
}

void RealtimeSession::stop()
{
    if (m_circuit)
        m_circuit->getSimulator()->stopSim();
}

void RealtimeSession::pause()
{
    if (m_circuit)
        m_circuit->getSimulator()->pauseSim();
}

void RealtimeSession::resume()
{
    if (m_circuit)
        m_circuit->getSimulator()->resumeSim();
}

void RealtimeSession::setSpeed(const std::string& text)
{
    if (!m_circuit)
        return;
    bool converted = false;
    const double factor = speed_factor_from_text(text, &converted);
    if (!converted)
        std::cerr << "速度设置错误: "
                  << "stoi" << std::endl;
    // The factor is applied whether or not the text converted.
    m_circuit->getSimulator()->setSpeed(factor);
}

std::optional<bool> RealtimeSession::update(const std::string& componentId, const std::string& propertyId,
                                            const std::string& value)
{
    if (!m_circuit)
        return std::nullopt;
    try {
        // True only when setAttribute returns 1; nullopt means no circuit, false any other result
        // or an exception.
        return m_circuit->setAttribute({componentId, propertyId, value}) == 1;
    } catch (const std::exception& e) {
        std::cerr << "Error: Update_Tavrolin_Attr " << quoted(componentId) << " " << quoted(propertyId) << ": "
                  << e.what() << std::endl;
        return false;
    }
}

void RealtimeSession::end()
{
    if (m_circuit) {
        Simulator* sim = m_circuit->getSimulator();
        // Only a simulator in a state above kStopped is stopped.
        if (sim->simState() > Simulator::kStopped)
            sim->stopSim();
    }
    // The pump goes before the circuit, since it was built on the circuit's simulator.
    m_pump.reset();
    m_circuit.reset();
}
