/*
 * Turns a host netlist into the null-ended line array that ngspice takes, and hands it over. The
 * constructor resets the run's start, point lists and messages. prepareNetlist then drops .control
 * sections, passes the text through rewrite_mega_suffix and splits it into owned line copies,
 * while detectAnalysis, parseAmmeterLine and the uic test fill the shared run state line by line.
 * initNgSpice loads and starts the library and submits the lines. The copies live in lines_ until
 * freeLines, which the destructor and each new preparation call.
 */
#include "ngspice/NgSpiceCircuit.h"

#include "ngspice/NgSpiceLibrary.h"
#include "ngspice/NgSpiceMessages.h"
#include "ngspice/WaveProbe.h"
#include "ngspice/bridgeRunState.h"
#include "ngspice/dataCollectors.h"
#include "ngspice/netlistText.h"
#include "ngspice/ngspiceCallbacks.h"
#include "properties/numberText.h"
#include "properties/unitMultipliers.h"
#include "utils/utils.h"

#include <cerrno>
#include <cstring>
#include <iostream>

const char* const control_section_warning =
    "The netlist's .control sections were ignored: the engine runs the analysis itself.";

namespace {

// Whether the line is a ".tran" line with the "uic" keyword.
bool starts_from_initial_conditions(const std::string& line)
{
    // Splits on any whitespace, skipping runs of it, and lower-cases each token: ".TRAN 1n 10u
    // UIC" gives [".tran", "1n", "10u", "uic"], so the answer is true; only the first token must
    // be .tran, and uic may stand anywhere.
    std::vector<std::string> tokens;
    std::size_t start = line.find_first_not_of(" \t\r\v\f");
    while (start != std::string::npos) {
        const std::size_t end = line.find_first_of(" \t\r\v\f", start);
        tokens.push_back(to_lower(line.substr(start, end == std::string::npos ? end : end - start)));
        start = end == std::string::npos ? end : line.find_first_not_of(" \t\r\v\f", end);
    }
    if (tokens.empty() || tokens[0] != ".tran")
        return false;
    for (const std::string& token : tokens)
        if (token == "uic")
            return true;
    return false;
}

}  // namespace

NgSpiceCircuit::NgSpiceCircuit(std::string netlist)
{
    // Reset first, because detectAnalysis sets the start only from an AC or transient line with a
    // fourth token; any other netlist keeps this 0.
    run_state().analysis_start = 0;
    clear_probe_points();
    ngspice_messages().clear();

    prepareNetlist(netlist);
    loaded_ = initNgSpice(lines()) == 1;
}

NgSpiceCircuit::~NgSpiceCircuit()
{
    freeLines();
}

void NgSpiceCircuit::freeLines()
{
    for (char* line : lines_)
        delete[] line;
    // Leaves just the null entry, so lines() always points at a null-ended array, even after an
    // empty preparation.
    lines_.assign(1, nullptr);
}

void NgSpiceCircuit::prepareNetlist(const std::string& netlist)
{
    run_state().ammeter_list.clear();

    bool controlRemoved = false;
    const std::string withoutControl = remove_control_sections(netlist, controlRemoved);
    if (controlRemoved) {
        std::cout << "Netlist preparation: .control sections removed; they are not run." << std::endl;
        ngspice_messages().addWarning(control_section_warning);
    }
    const std::string text = rewrite_mega_suffix(withoutControl);

    freeLines();
    // freeLines left {nullptr}; dropping that entry lets the copies go first and the terminator be
    // re-added after them.
    lines_.pop_back();
    bool found = false;
    bool uic = false;
    std::size_t start = 0;
    // The `<=` lets a last line without a trailing newline be read; empty lines are skipped, so
    // "a\n\nb" gives two entries. A '\r' before the newline stays in the line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            const std::string line = text.substr(start, end - start);
            detectAnalysis(line, found);
            parseAmmeterLine(line);
            // Any .tran line with uic sets the flag, not only the first analysis line.
            uic = uic || starts_from_initial_conditions(line);
            char* copy = new char[line.size() + 1];
            std::memcpy(copy, line.c_str(), line.size() + 1);
            lines_.push_back(copy);
        }
        start = end + 1;
    }
    lines_.push_back(nullptr);
    run_state().uic_transient = uic;
    printCircuitArray(lines());
}

void NgSpiceCircuit::detectAnalysis(std::string line, bool& found)
{
    if (found)
        return;
    line = to_lower(std::move(line));

    BridgeRunState& state = run_state();
    bool startFromFourthToken = false;
    // Plain substring tests in this order, so a line holding both ".ac" and ".tr" counts as AC.
    if (line.find(".ac") != std::string::npos) {
        state.analysis_kind = ANALYSIS_AC;
        startFromFourthToken = true;
    } else if (line.find(".dc") != std::string::npos) {
        state.analysis_kind = ANALYSIS_DC;
    } else if (line.find(".tr") != std::string::npos) {
        state.analysis_kind = ANALYSIS_TRAN;
        startFromFourthToken = true;
    } else {
        // Each line before the first analysis line resets kind and start, so a netlist without one
        // ends as ANALYSIS_NONE with start 0.
        state.analysis_kind = ANALYSIS_NONE;
        state.analysis_start = 0;
        return;
    }
    found = true;

    // DC keeps start 0. For ".tran 1n 10u 2u" the fourth token is "2u", read by
    // parse_value_with_unit; for ".ac dec 10 1 1meg" it is "1".
    if (startFromFourthToken) {
        const std::vector<std::string> tokens = split_string(line, ' ');
        if (tokens.size() >= 4 && !tokens[3].empty())
            state.analysis_start = parse_value_with_unit(tokens[3]);
    }
}

void NgSpiceCircuit::parseAmmeterLine(std::string line)
{
    if (line.find("XAM") == std::string::npos)
        return;
    const std::vector<std::string> tokens = split_string(line, ' ');
    if (tokens.size() < 3)
        return;

    AmmeterProbe ammeter;
    ammeter.name = tokens[0];
    // Tokens 1 and 2 are the nodes. One that reads as a nonzero number becomes "V(<node>)"; ground
    // "0", or a token with no leading number, gets an empty name. "XAM1 3 0" gives "V(3)" and "".
    for (int i = 1; i <= 2; ++i) {
        const std::string& token = tokens[static_cast<std::size_t>(i)];
        ammeter.nodes.emplace_back(parseDouble(token) != 0 ? "V(" + token + ")" : std::string(), 0.0);
    }
    run_state().ammeter_list.push_back(std::move(ammeter));
}

void NgSpiceCircuit::printCircuitArray(char** array)
{
    if (array == nullptr) {
        std::cout << "Circuit array is null." << std::endl;
        return;
    }
    std::cout << "Circuit Array:" << std::endl;
    std::size_t count = 0;
    // Counts every line up to the null entry but prints at most logged_netlist_lines of them.
    for (char** line = array; *line != nullptr; ++line, ++count)
        if (count < logged_netlist_lines)
            std::cout << *line << std::endl;
    if (count > logged_netlist_lines)
        std::cout << "... and " << count - logged_netlist_lines << " more lines" << std::endl;
}

double NgSpiceCircuit::parseDouble(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Cleared so that a stale ERANGE from an earlier call cannot turn a good number into 0.
    errno = 0;
    const double value = strtod_c(begin, &end);
    if (end == begin || errno == ERANGE)
        return 0.0;
    return value;
}

bool prepare_ngspice()
{
    NgSpiceLibrary& library = NgSpiceLibrary::instance();
    std::string loadError;
    if (!library.ensureLoaded(loadError)) {
        std::cerr << loadError << std::endl;
        std::cerr << "ngSpice init faild." << std::endl;
        return false;
    }
    // Once per load. The event functions are registered only for a circuit
    // that has event nodes (see NgSpiceCircuit::initNgSpice).
    if (!library.initialised()) {
        namespace cb = ngspice_callbacks;
        // A nonzero answer leaves initialised() false, so the next run tries the initialisation
        // again.
        if (library.init(cb::SendChar, cb::SendStat, cb::ControlledExit, cb::SendData, cb::SendInitData,
                         cb::BGThreadRunning)
            != 0) {
            std::cerr << "ngSpice init faild." << std::endl;
            return false;
        }
    }
    return true;
}

int NgSpiceCircuit::initNgSpice(char** lines)
{
    if (!prepare_ngspice())
        return 0;
    std::cout << "ngSpice init success." << std::endl;
    std::cout << (lines != nullptr && lines[0] != nullptr ? lines[0] : "") << std::endl;

    NgSpiceLibrary& library = NgSpiceLibrary::instance();
    if (library.circ(lines) != 0) {
        std::cerr << "circuit set to ngSpice is faild" << std::endl;
        return 0;
    }
    // With its event functions registered, libngspice reports extra rows
    // (dropped by SendData); without them it reports no events. So they are
    // registered only when the circuit has event nodes, after it is loaded
    // and before it runs.
    // ngspice answers a circuit without event nodes with an error line that
    // belongs to no netlist.
    ngspice_messages().pauseFiling(true);
    const bool eventNodes = library.hasEventNodes();
    ngspice_messages().pauseFiling(false);
    // Once event_functions is set in the run state, later circuits skip this registration.
    if (!run_state().event_functions && eventNodes) {
        library.initEvt(ngspice_callbacks::SendEvtData, ngspice_callbacks::SendInitEvtData);
        run_state().event_functions = true;
    }
    std::cout << "circuit set to ngSpice is success." << std::endl;
    std::cout << (library.running() ? "ngSpice is running." : "ngSpice is stoping .") << std::endl;
    return 1;
}
