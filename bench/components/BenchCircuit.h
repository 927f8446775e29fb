#pragma once

// Circuit texts for the component benchmarks, and a circuit loaded from one
// that is stepped by hand (one step window per batch, no timer thread).

#include <cstdint>
#include <memory>
#include <string>

#include "common/StreamCapture.h"
#include "framework/Circuit.h"
#include "kernel/Simulator.h"

namespace bench_circuit {

inline std::string item(const std::string& type, const std::string& id, const std::string& attributes = "")
{
    return "<item itemtype=\"" + type + "\" CircId=\"" + id + "\" " + attributes + " />\n";
}

inline std::string wire(int n, const std::string& from, const std::string& to)
{
    return "<item itemtype=\"Connector\" uid=\"Connector-" + std::to_string(n) + "\" startpinid=\"" + from
           + "\" endpinid=\"" + to + "\" />\n";
}

// The header line (reactive step 1 µs) before the items.
inline std::string circuit(const std::string& items)
{
    return "<circuit version=\"111\" rev=\"1909\" stepSize=\"1000000\" stepsPS=\"10000\" NLsteps=\"100000\" "
           "reaStep=\"1000000\" animate=\"0\" >\n"
           + items;
}

inline std::unique_ptr<Circuit> load(const std::string& text)
{
    StdoutCapture out;
    auto loaded = std::make_unique<Circuit>(text);
    loaded->getSimulator()->setManualTicks(true);
    loaded->getSimulator()->setWallClock([] { return std::int64_t{1000}; });
    return loaded;
}

}  // namespace bench_circuit
