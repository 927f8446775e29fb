/*
 * Registers NgSpiceMessageHandler for module "ngspice" during static initialisation and routes its
 * two operations: Add_ProbeNode hands the validated parameters to add_probe_node, Start_Ngspice
 * runs answer_analysis with analysis_wait and sends its reply text, turning an exception into an
 * ngspiceErrorMes reply so that a reply is still sent.
 */
#include "server/NgSpiceMessageHandler.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <string>

#include "ngspice/analysisRequest.h"
#include "server/ModuleHandlers.h"
#include "server/SimMessage.h"

static const ModuleHandlerRegistration<NgSpiceMessageHandler> registration("ngspice");

namespace {

void send_reply(const SimMessage& message, std::string reply)
{
    // With no connection `error` stays empty, so the log line then ends after the colon.
    std::string error;
    if (!message.connection || !message.connection->sendText(std::move(reply), &error))
        std::cerr << "ngspice reply not sent: " << error << std::endl;
}

void handle_add_probe_node(const SimMessage& message)
{
    // Validation has checked presence and JSON kinds of all four parameters.
    const nlohmann::json& params = message.params;
    add_probe_node(params.at("ProbeNode").get<std::string>(), params.at("ProbeType").get<int32_t>(),
                   params.at("LowLevel").get<double>(), params.at("HighLevel").get<double>());
}

void handle_start_ngspice(const SimMessage& message)
{
    // get_ref reads the netlist without copying it; validation has already required a string here.
    const std::string& netlist = message.params.at("Netlist").get_ref<const std::string&>();
    AnalysisReplyText outcome;
    try {
        outcome = answer_analysis(netlist, analysis_wait);
    } catch (const std::exception& e) {
        // Nothing a netlist does may take the engine down.
        std::cerr << "ngspice run failed: " << e.what() << std::endl;
        outcome.text =
            reply_text(nlohmann::json{{"ngspiceErrorMes", {std::string("The drawing failed. ") + e.what()}}});
    }
    send_reply(message, std::move(outcome.text));
    // duration_cast truncates to whole seconds, so an analysis_wait of 10 s logs "Simulation timed
    // out after 10 seconds".
    if (outcome.timedOut)
        std::cout << "Simulation timed out after "
                  << std::chrono::duration_cast<std::chrono::seconds>(analysis_wait).count() << " seconds" << std::endl;
    else
        std::cout << "Data sent and cleared" << std::endl;
    std::cout << "ngspice exit" << std::endl;
}

}  // namespace

void NgSpiceMessageHandler::handleMessage(const SimMessage& message)
{
    // Operation names are matched exactly; any other operation of this module returns without a
    // reply.
    if (message.operation == "Add_ProbeNode")
        handle_add_probe_node(message);
    else if (message.operation == "Start_Ngspice")
        handle_start_ngspice(message);
}
