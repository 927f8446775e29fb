/*
 * Tests for how NgSpiceMessages sorts ngspice console text into errors and warnings. Only lines
 * that begin with "stderr" in any letter case, followed by an error, fatal error or warning word,
 * are kept. The prefix, the separators and the leading blanks are stripped. fileConsoleText
 * answers 0 for text it handled and -1 for empty or null text. The SendChar callback files into
 * the program-wide lists.
 */
#include "common/TestNames.h"
#include "ngspice/NgSpiceMessages.h"
#include "ngspice/ngspiceCallbacks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// One console text, which may hold several lines, with the errors and warnings it should produce
// in order.
struct FilingCase
{
    const char* text;
    Texts errors;
    Texts warnings;
};

void PrintTo(const FilingCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.text));
}

class ConsoleFiling : public ::testing::TestWithParam<FilingCase>
{
};

TEST_P(ConsoleFiling, FilesErrorsAndWarnings)
{
    const FilingCase& c = GetParam();
    NgSpiceMessages messages;
    EXPECT_EQ(messages.fileConsoleText(c.text), 0);
    EXPECT_EQ(messages.errors(), c.errors);
    EXPECT_EQ(messages.warnings(), c.warnings);
}

// The cases show these rules. ':' and '-' around the word are skipped. "fatal error" with nothing
// after it files an empty error. Each line of the text is filed on its own, and a stdout line
// between them is ignored. Other stderr words, such as "note" or "IPC", file nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleFiling,
    ::testing::Values(
        FilingCase{"stderr Error: no model mod1 for x1", {"no model mod1 for x1"}, {}},
        FilingCase{"stderr Warning:  singular matrix", {}, {"singular matrix"}},
        FilingCase{"stderr fatal error: no circuit", {"no circuit"}, {}}, FilingCase{"STDERR ERROR: X", {"X"}, {}},
        FilingCase{"stderr : warning -   low gmin", {}, {"low gmin"}}, FilingCase{"stderr fatal error", {""}, {}},
        FilingCase{"stderr Error: one\nstderr Error: two", {"one", "two"}, {}},
        FilingCase{"stderr Error: a\nstdout x\nstderr Warning: b", {"a"}, {"b"}}, FilingCase{"stderr Error:", {""}, {}},
        FilingCase{"stderr note: x", {}, {}}, FilingCase{"Error: not from stderr", {}, {}},
        FilingCase{"stdout Error: x", {}, {}}, FilingCase{"stderr", {}, {}}, FilingCase{"stderr   ", {}, {}},
        FilingCase{"stderr IPC: Bad file descriptor", {}, {}},
        // Trailing blanks stay; only leading ones are removed.
        FilingCase{"stderr Error:\t x  ", {"x  "}, {}}),
    tarnek_test::named_by(&FilingCase::text));

// Both empty text and a null pointer answer -1 and file nothing.
TEST(ConsoleFilingEmpty, EmptyOrNullTextFilesNothingAndAnswersMinusOne)
{
    NgSpiceMessages messages;
    EXPECT_EQ(messages.fileConsoleText(""), -1);
    EXPECT_EQ(messages.fileConsoleText(nullptr), -1);
    EXPECT_TRUE(messages.errors().empty());
}

// A warning sent while filing is paused is not kept after filing resumes. Later lines are filed
// again.
TEST(ConsoleFilingPause, PausedFilingOnlyLogs)
{
    NgSpiceMessages messages;
    messages.pauseFiling(true);
    EXPECT_EQ(messages.fileConsoleText("stderr Warning: there is no circuit loaded."), 0);
    messages.pauseFiling(false);
    EXPECT_TRUE(messages.warnings().empty());
    messages.fileConsoleText("stderr Warning: w");
    EXPECT_EQ(messages.warnings(), Texts{"w"});
}

TEST(SendCharCallback, FilesIntoTheProgramWideLists)
{
    ngspice_messages().clear();
    char text[] = "stderr Error: unknown subckt: x1 2 0 nosuch";
    // The callback answers as fileConsoleText does and files into ngspice_messages(). clear() then
    // empties those lists for later tests.
    EXPECT_EQ(ngspice_callbacks::SendChar(text, 0, nullptr), 0);
    char empty[] = "";
    EXPECT_EQ(ngspice_callbacks::SendChar(empty, 0, nullptr), -1);
    EXPECT_EQ(ngspice_messages().errors(), Texts{"unknown subckt: x1 2 0 nosuch"});
    ngspice_messages().clear();
    EXPECT_TRUE(ngspice_messages().errors().empty());
}

}  // namespace
