// A chain of 12,000 resistors between a 5 V rail and ground: one circuit of
// 12,001 nodes, solved sparse. Its voltages fall evenly along the chain, and
// loading, starting and running it keeps the engine's memory small (a dense
// matrix of that size alone would take over a gigabyte).

#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "components/common/PartCircuit.h"
#include "kernel/CircMatrix.h"

namespace {

using namespace part_test;

constexpr int kResistors = 12000;

std::string chain()
{
    std::string text = item("Rail", "Rail-1", {{"Voltage", "5"}}) + item("Ground", "Ground-1");
    std::string from = "Rail-1-outnod";
    for (int i = 1; i <= kResistors; ++i) {
        const std::string r = "Resistor-" + std::to_string(i);
        text += item("Resistor", r, {{"Resistance", "1 k"}}) + wire(from, r + "-lPin");
        from = r + "-rPin";
    }
    return text + wire(from, "Ground-1-Gnd");
}

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double status_mb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

TEST(ResistorChain, TwelveThousandResistorsSolveSparseInLittleMemory)
{
    // The peak of resident memory starts again from the present size.
    {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    const double before = status_mb("VmRSS");

    PartCircuit c(chain());
    c.start();
    c.windows(2);
    CircMatrix* matrix = c.sim()->getMatrix();
    ASSERT_EQ(matrix->getCircuitCount(), 1);
    EXPECT_TRUE(matrix->isSparse(0));
    EXPECT_EQ(matrix->getCircuitNodes(0).size(), static_cast<std::size_t>(kResistors + 1));

    // Equal resistors: the voltage falls by 5 V / 12,000 per resistor (the
    // rail and ground hold their nodes through 1e9 S, which moves them by
    // far less than the tolerance).
    for (int i : {1, 2, 3000, 6001, 11999, kResistors}) {
        const double expected = 5.0 * (kResistors - i + 1) / kResistors;
        EXPECT_NEAR(c.volt("Resistor-" + std::to_string(i) + "-lPin"), expected, 1e-6) << i;
    }

#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Sanitizers keep shadow memory of their own: the bound holds for the
    // plain build.
    EXPECT_LT(status_mb("VmHWM") - before, 200.0);
#endif
}

}  // namespace
