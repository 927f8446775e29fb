/*
 * Tests for the reply sent after an ngspice analysis. They cover how a node name becomes the name
 * of its voltage vector, the point limit on a probe's lists, the JSON form of one probe, and how
 * errors, warnings and the two fixed texts are placed in the reply. reply_text turns the reply
 * into compact text, and these tests also check that it copes with bad bytes and non-finite
 * numbers.
 */
#include "common/TestNames.h"
#include "ngspice/analysisRequest.h"
#include "ngspiceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

struct NamingCase
{
    const char* node;
    const char* name;
};

void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << "node \"" << c.node << "\"";
}

class ProbeNaming : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P(ProbeNaming, NamesTheVector)
{
    EXPECT_EQ(probe_name_for_node(GetParam().node), GetParam().name);
}

// The cases follow these rules. A name that reads as a non-zero number, including " 3", "-4" and
// "nan", is wrapped as given, so "2.5" becomes "V(2.5)". A name that reads as zero stays as it is:
// "0", "0.0", and "1e999" or "1e-999", which are out of range and read as 0. Any other name has
// only its first letter lowercased: "OUT" becomes "oUT". A name that starts with a non-ASCII byte
// is left unchanged.
INSTANTIATE_TEST_SUITE_P(Nodes, ProbeNaming,
                         ::testing::Values(NamingCase{"1", "V(1)"}, NamingCase{"2.5", "V(2.5)"},
                                           NamingCase{"1a", "V(1a)"}, NamingCase{"0", "0"}, NamingCase{"Out", "out"},
                                           NamingCase{"OUT", "oUT"}, NamingCase{"V(2)", "v(2)"},
                                           NamingCase{"abc", "abc"}, NamingCase{"", ""}, NamingCase{" 3", "V( 3)"},
                                           NamingCase{"-4", "V(-4)"}, NamingCase{"nan", "V(nan)"},
                                           // Out of range reads as 0.
                                           NamingCase{"1e999", "1e999"}, NamingCase{"1e-999", "1e-999"},
                                           NamingCase{"0.0", "0.0"}, NamingCase{"\xc3\x84x", "\xc3\x84x"}),
                         tarnek_test::named_by(&NamingCase::node));

// Builds a probe holding the given number of identical points in its voltage, gain and digital
// lists.
WaveProbe probe_with(std::size_t volt, std::size_t gain, std::size_t digital)
{
    WaveProbe p;
    p.name = "V(1)";
    p.voltData.assign(volt, WavePoint{1, 2});
    p.gainData.assign(gain, WavePoint{1, 2});
    p.digitalData.assign(digital, WavePoint{1, 2});
    return p;
}

// The limit applies to each list on its own. Three lists of 100000 points each, 300000 in all, are
// not over it. One list of 100001 points is over it, whichever list it is and whichever probe
// holds it.
TEST(PointLimit, MoreThanTheCountInAnyList)
{
    EXPECT_FALSE(probes_exceed_points({}, 100000));
    EXPECT_FALSE(probes_exceed_points({probe_with(100000, 100000, 100000)}, 100000));
    EXPECT_TRUE(probes_exceed_points({probe_with(0, 0, 0), probe_with(0, 0, 100001)}, 100000));
    EXPECT_TRUE(probes_exceed_points({probe_with(0, 100001, 0)}, 100000));
}

// Every list key is written even when its list is empty. The probe name goes under "id", and the
// keys come out in alphabetical order.
TEST(WaveProbeJson, EveryListKeyIsPresent)
{
    WaveProbe p;
    p.name = "V(3)";
    p.voltData = {{1e-6, 0.5}, {2e-6, 1.25}};
    EXPECT_EQ(reply_text(wave_probe_to_json(p)),
              R"x({"currentData":[],"digitalData":[],"gainData":[],"id":"V(3)","phaseData":[],)x"
              R"x("voltData":[[1e-06,0.5],[2e-06,1.25]]})x");
}

// With no probes, no messages and the circuit loaded, the reply holds only the wave vector key.
TEST(AnalysisReply, NoProbesNoMessages)
{
    EXPECT_EQ(reply_text(analysis_reply({}, {}, {}, true)), R"({"ngspiceWaveVector":[]})");
}

TEST(AnalysisReply, ErrorsThenThePointLimitTextLast)
{
    // The probe's 100001 voltage points go over the limit of 100000, so point_limit_text is added
    // after the error passed in.
    const nlohmann::json reply = analysis_reply({probe_with(100001, 0, 0)}, {"e1"}, {"w1", "w2"}, true);
    EXPECT_EQ(reply_texts(reply, "ngspiceErrorMes"), (std::vector<std::string>{"e1", point_limit_text}));
    EXPECT_EQ(reply_texts(reply, "ngspiceWarningMes"), (std::vector<std::string>{"w1", "w2"}));
    // All points are still sent.
    EXPECT_EQ(reply.at("ngspiceWaveVector").at(0).at("voltData").size(), 100001u);
}

// The last argument false marks a circuit that did not load. load_failure_text is added only when
// no other error was passed in.
TEST(AnalysisReply, CircuitNotLoadedAlwaysCarriesAnError)
{
    EXPECT_EQ(reply_texts(analysis_reply({}, {}, {}, false), "ngspiceErrorMes"),
              std::vector<std::string>{load_failure_text});
    // ngspice's own reason is enough.
    EXPECT_EQ(reply_texts(analysis_reply({}, {"no circuit"}, {}, false), "ngspiceErrorMes"),
              std::vector<std::string>{"no circuit"});
}

TEST(ReplyText, InvalidUtf8AndNonFiniteNumbersDoNotFailTheReply)
{
    WaveProbe p;
    p.name = "V(1)";
    p.gainData = {{10, -std::numeric_limits<double>::infinity()}};
    // The error text carries a byte that is not valid UTF-8, and the gain point carries minus
    // infinity.
    const nlohmann::json reply = analysis_reply({p}, {"bad \xff byte"}, {}, true);
    std::string text;
    ASSERT_NO_THROW(text = reply_text(reply));
    // The bad byte is replaced by the UTF-8 replacement character instead of making the dump
    // throw.
    EXPECT_NE(text.find("bad \xef\xbf\xbd byte"), std::string::npos) << text;
    // Minus infinity is written as null, and the frequency 10 is written as 10.0.
    EXPECT_NE(text.find("[10.0,null]"), std::string::npos) << text;
    EXPECT_EQ(text.find(' '), text.find("bad ") + 3);  // compact: the only blanks are in the text
}

TEST(ReplyText, TimeOutReplyHasOneKey)
{
    EXPECT_EQ(reply_text(nlohmann::json{{"ngspiceErrorMes", {time_out_text}}}),
              R"({"ngspiceErrorMes":["The drawing failed. Simulation timed out."]})");
}

}  // namespace
