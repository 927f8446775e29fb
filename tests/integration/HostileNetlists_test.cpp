// Netlists a hostile host might send: none runs a program, writes a file,
// takes the engine down or keeps it from answering; after each, the same
// engine answers a plain RC transient correctly.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/AnalysisHost.h"

namespace {

using nlohmann::json;
using tarnek_test::AnalysisHost;
using tarnek_test::reply_texts;

namespace fs = std::filesystem;

// Each test gets a fresh AnalysisHost; SetUp adds probe "2", which appears in replies as "V(2)",
// so every RC check below has a vector to look at.
class HostileNetlists : public ::testing::Test
{
protected:
    // ASSERT in SetUp ends the test before its body runs if the probe is not taken.
    void SetUp() override { ASSERT_TRUE(host.addProbe("2")); }

    // A file the netlist tries to create.
    fs::path marker(const std::string& name) { return host.engine().runFolder() / name; }

    // Runs the netlist, then the RC transient; returns the first reply.
    json runThenRcStep(const std::string& netlist)
    {
        const json reply = host.run(netlist);
        // EXPECT rather than ASSERT, so the reply is still returned and the caller can run its own
        // checks even when one of these fails.
        EXPECT_TRUE(reply.is_object()) << "no reply";
        // The RC run goes to the same host right after the hostile one, so a correct result here
        // shows the engine still answers.
        tarnek_test::expect_rc_step(host.run(tarnek_test::rc_step_netlist));
        EXPECT_TRUE(host.engine().running());
        return reply;
    }

    AnalysisHost host;
};

TEST_F(HostileNetlists, CommandLinesAndControlSectionsRunNothing)
{
    struct Case
    {
        const char* what;
        // Each case has exactly one "{}", so the single replace below always finds it.
        std::string lines;  // appended to the RC netlist, {} replaced by the marker
    };
    const std::vector<Case> cases = {
        {"*# line", "*#shell touch {}\n"},
        {"vertical tab", "\v.control\nshell touch {}\n.endc\n"},
        {"form feed", "\f.control\nshell touch {}\n.endc\n"},
        {"carriage return", "\r.control\nshell touch {}\n.endc\n"},
        {"upper case", "  .CONTROL\nshell touch {}\n.ENDC\n"},
    };
    // Each case gets its own marker, so a file made by one case cannot be mistaken for another's.
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = marker("made-" + std::to_string(n++));
        std::string lines = c.lines;
        lines.replace(lines.find("{}"), 2, file.string());
        const json reply = runThenRcStep(std::string(tarnek_test::rc_step_netlist) + lines);
        // The hostile lines must not change the RC result in their own reply.
        tarnek_test::expect_rc_step(reply);
        // Each case must give exactly one warning.
        EXPECT_EQ(reply_texts(reply, "ngspiceWarningMes").size(), 1u) << c.what;
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
}

TEST_F(HostileNetlists, IncludedControlSectionCannotRunOrWrite)
{
    // Included files are not filtered: the worker's sandbox refuses the
    // program and the files.
    const fs::path include = host.engine().runFolder() / "evil.inc";
    // The temporary ofstream closes at the end of the statement, so the include file is complete
    // before the run reads it.
    std::ofstream(include) << ".control\n"
                           << "shell touch " << marker("shell").string() << "\n"
                           << "echo written > " << marker("redirected").string() << "\n"
                           << "write " << marker("raw").string() << "\n"
                           << ".endc\n";
    std::string netlist = tarnek_test::rc_step_netlist;
    // The include goes in before the first ".end", so it is read as part of the circuit.
    netlist.insert(netlist.find(".end"), ".include " + include.string() + "\n");
    const json reply = runThenRcStep(netlist);
    // A wave vector shows the circuit still ran around the included control section; the dump is
    // cut to 2000 characters to keep failure output short.
    ASSERT_TRUE(reply.contains("ngspiceWaveVector")) << reply.dump().substr(0, 2000);
    for (const char* name : {"shell", "redirected", "raw"})
        EXPECT_FALSE(fs::exists(marker(name))) << name;
}

TEST_F(HostileNetlists, RecursiveFunctionEndsTheWorkerNotTheEngine)
{
    // f calls itself with no base case; the reply to this netlist must carry the error while the
    // following RC run still succeeds.
    const json reply = runThenRcStep("recursion\n.func f(x) {f(x)}\nR1 1 0 {f(1)}\nV1 1 0 1\n.tran 1u 10u\n.end\n");
    const std::vector<std::string> errors = reply_texts(reply, "ngspiceErrorMes");
    ASSERT_FALSE(errors.empty()) << reply.dump();
    // Only the last error text is compared; other messages may come before it.
    EXPECT_EQ(errors.back(), "The drawing failed. The analysis ended unexpectedly: signal 11") << reply.dump();
}

TEST_F(HostileNetlists, EndlessInputIsCutOffAtTheTimeLimit)
{
    // Reading /dev/zero never ends; 2^30 resistors never finish loading.
    std::string doubling = "doubling\n.subckt s0 a b\nR1 a b 1k\n.ends\n";
    // Level n puts two copies of level n-1 in series: s1 has 2 resistors, s2 has 4, s30 has 2^30 =
    // 1,073,741,824.
    for (int level = 1; level <= 30; ++level)
        doubling += ".subckt s" + std::to_string(level) + " a b\nX1 a m s" + std::to_string(level - 1) + "\nX2 m b s"
                    + std::to_string(level - 1) + "\n.ends\n";
    doubling += "V1 1 0 1\nX1 1 0 s30\n.tran 1u 10u\n.end\n";
    // Any error text passes, since which limit is hit first can vary.
    for (const std::string& netlist : {std::string("zero\n.include /dev/zero\n.end\n"), doubling}) {
        const json reply = runThenRcStep(netlist);
        // A time-out, or an error when the worker's memory ran out first.
        EXPECT_FALSE(reply_texts(reply, "ngspiceErrorMes").empty()) << reply.dump().substr(0, 2000);
    }
}

TEST_F(HostileNetlists, OversizedNetlistIsRefusedAtOnce)
{
    std::string netlist = "big\n";
    // 10u << 20 is 10 MiB; the loop stops only once the text is past it, above the 8 MiB limit
    // named in the reply.
    while (netlist.size() <= (10u << 20))
        netlist += "* a comment line that only makes the netlist longer\n";
    const json reply = runThenRcStep(netlist);
    // The refusal must be the only error.
    EXPECT_EQ(reply_texts(reply, "ngspiceErrorMes"),
              std::vector<std::string>{"The drawing failed. The netlist is larger than 8 MiB."});
}

TEST_F(HostileNetlists, LongNetlistLogsItsFirstThousandLines)
{
    std::string netlist = "long\n";
    for (int i = 0; i < 5000; ++i)
        netlist += "* line " + std::to_string(i) + "\n";
    runThenRcStep(netlist + ".end\n");
    const std::string log = host.engine().readLog();
    EXPECT_NE(log.find("* line 998\n"), std::string::npos);
    EXPECT_EQ(log.find("* line 999\n"), std::string::npos);
    EXPECT_NE(log.find("... and 4002 more lines\n"), std::string::npos);
}

TEST_F(HostileNetlists, FatalNetlistsLeaveTheEnginesMemoryFlat)
{
    const std::string fatal = "fatal\nV1 1 0 DC 5\nR1 1 2 {xundefined}\nR2 2 0 1k\n.tran 1u 10u\n.end\n";
    // One fatal run before measuring, so its one-time allocations are already in start.
    ASSERT_FALSE(reply_texts(host.run(fatal), "ngspiceErrorMes").empty());
    const std::optional<std::size_t> start = host.engine().residentBytes();
    ASSERT_TRUE(start && *start > 0);
    for (int i = 0; i < 300; ++i) {
        const json reply = host.run(fatal);
        ASSERT_FALSE(reply_texts(reply, "ngspiceErrorMes").empty()) << "run " << i << ": " << reply.dump();
    }
    const std::optional<std::size_t> end = host.engine().residentBytes();
    ASSERT_TRUE(end);
    // Taken as doubles because end may be below start. The 4 MiB bound allows about 14 KB of
    // growth per run over 300 runs.
    EXPECT_LT(static_cast<double>(*end) - static_cast<double>(*start), 4 * 1024 * 1024);
    tarnek_test::expect_rc_step(host.run(tarnek_test::rc_step_netlist));
}

TEST(SandboxedWorker, RelativeIncludesResolveInTheEnginesFolder)
{
    tarnek_test::EngineOptions options;
    options.copyExecutable = true;  // the engine works in its own bin folder
    AnalysisHost host(options);
    // The include file sits beside the executable, and the netlist names it only by a relative
    // path.
    std::ofstream(host.engine().executable().parent_path() / "lower-half.inc") << "R2 2 0 3k\n";
    ASSERT_TRUE(host.addProbe("2"));
    const json reply = host.run("divider\nV1 1 0 DC 4\nR1 1 2 1k\n.include lower-half.inc\n.dc V1 4 4 1\n.end\n");
    const auto points = tarnek_test::reply_points(tarnek_test::reply_probe(reply, "V(2)").at("voltData"));
    ASSERT_EQ(points.size(), 1u) << reply.dump();
    // 4 V over 1k and 3k: V(2) = 4 x 3k / 4k = 3 V, which holds only if the included R2 was read.
    EXPECT_NEAR(points[0].second, 3.0, 1e-9);
}

TEST_F(HostileNetlists, ManyProbesAreTakenOrRefusedWithALine)
{
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(host.addProbe("n" + std::to_string(i)));
    const json reply = host.run(tarnek_test::rc_step_netlist);
    tarnek_test::expect_rc_step(reply);
    const std::size_t probes = reply.at("ngspiceWaveVector").size();
    const std::string log = host.engine().readLog();
    std::size_t refusals = 0;
    for (std::size_t at = log.find("refused: the probe table is full"); at != std::string::npos;
         at = log.find("refused: the probe table is full", at + 1))
        ++refusals;
    // 5001 is the 5000 probes added here plus "2" from SetUp. Each must either appear in the reply
    // or be named in one refusal line.
    EXPECT_EQ(probes + refusals, 5001u);
}

TEST_F(HostileNetlists, ProbeNamesLongerThanFourKibibytesAreRefusedWithALine)
{
    const std::string atTheLimit(4096, 'a');
    ASSERT_TRUE(host.addProbe(atTheLimit));
    ASSERT_TRUE(host.addProbe(std::string(4097, 'b')));
    // 16 << 20 = 16,777,216 bytes, the length the expected log line reports.
    ASSERT_TRUE(host.addProbe(std::string(16 << 20, 'c')));
    const json reply = host.run(tarnek_test::rc_step_netlist);
    tarnek_test::expect_rc_step(reply);
    std::vector<std::string> ids;
    for (const json& probe : reply.at("ngspiceWaveVector"))
        ids.push_back(probe.at("id").get<std::string>());
    // The 4096-byte name is taken; the reply lists the taken probes in the order they were added.
    EXPECT_EQ(ids, (std::vector<std::string>{"V(2)", atTheLimit}));
    const std::string log = host.engine().readLog();
    // The log quotes only the first 32 bytes of a refused name, followed by "...".
    for (const std::string& line : {"Add_ProbeNode: probe \"" + std::string(32, 'b')
                                        + "...\" refused: its name is 4097 bytes long (at most 4096)\n",
                                    "Add_ProbeNode: probe \"" + std::string(32, 'c')
                                        + "...\" refused: its name is 16777216 bytes long (at most "
                                          "4096)\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
