// Chips and the package file: names from ids, the root's attributes, pins
// (numbered over the complete "pin" elements, unconnected ones kept apart),
// the one-time switch to the other drawing, re-reads, files that are not
// packages (folders and pipes never opened as streams, documents nested
// too deep), and files outside the data folders.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SubcircuitFiles.h"
#include "common/NestedXml.h"
#include "components/subcircuits/Chip.h"
#include "framework/Pin.h"

namespace {

using namespace subc_test;

// One recorded call of addPin; all four fields are compared together, so whole vectors of calls
// can be checked with one EXPECT_EQ.
struct PinCall
{
    std::string id;
    std::string type;
    std::string label;
    int number;
    bool operator==(const PinCall& o) const
    {
        return id == o.id && type == o.type && label == o.label && number == o.number;
    }
};

// Lets googletest print a PinCall when a comparison of calls fails, as {id,type,label,number}.
std::ostream& operator<<(std::ostream& out, const PinCall& c)
{
    return out << "{" << c.id << "," << c.type << "," << c.label << "," << c.number << "}";
}

// A chip whose connected pins are plain pins, recording the hooks' calls.
class TestChip : public Chip
{
public:
    using Chip::Chip;

    // Records the call and hands back a plain Pin whose id is the chip's id, a dash and the pin
    // id, so "a1" on "Chip-3" becomes "Chip-3-a1".
    Pin* addPin(const std::string& id, const std::string& type, const std::string& label, int number) override
    {
        calls.push_back({id, type, label, number});
        // The index is the pin's number less one: the fifth counted pin, "f", gets index 4.
        return new Pin(Component::getId() + "-" + id, number - 1, this);
    }
    // Records the type text the package root carried and accepts it, so no subcircuit kind is
    // changed here.
    bool setSubcTypeStr(const std::string& type) override
    {
        types.push_back(type);
        return true;
    }
    // Reads the file at the path; what went to standard error.
    std::string read(const fs::path& path)
    {
        // The path must be set before initChip runs, because initChip reads whatever path the chip
        // holds.
        setPackagePath(path.u8string());
        return reread();
    }
    // Clears the recorded calls first, so each read shows only the pins of its own pass.
    std::string reread()
    {
        calls.clear();
        // The capture has to exist before initChip starts so that every message of the read is
        // caught, and its text is taken while it is still alive.
        StderrCapture err;
        initChip();
        return err.text();
    }

    std::vector<PinCall> calls;
    std::vector<std::string> types;
};

// The default id "Chip-1" makes the name "Chip" when no package file sets one.
std::unique_ptr<TestChip> chip(const std::string& id = "Chip-1")
{
    return std::make_unique<TestChip>("Subcircuit", id);
}

// The name is the id's part just before its last dash: "A-B-7" gives "B", "Adder-7" gives "Adder",
// and an id without a dash gives "".
TEST(Chip, NameFromTheId)
{
    FileCircuit c;
    EXPECT_EQ(chip("A-B-7")->getName(), "B");
    EXPECT_EQ(chip("Adder-7")->getName(), "Adder");
    EXPECT_EQ(chip("Adder")->getName(), "");
    const auto fresh = chip();
    EXPECT_EQ(fresh->getSubcType(), SubcircuitItem::kNone);
    EXPECT_EQ(fresh->getWidth(), 0);
    EXPECT_FALSE(fresh->isInitialized());
    const std::vector<std::string> types = {"None", "Logic", "Board", "Shield", "Module"};
    EXPECT_EQ(fresh->getEnumValues(""), types);
    EXPECT_EQ(fresh->getEnumTexts(""), types);
}

TEST(Chip, RootAttributes)
{
    FileCircuit c;
    struct Case
    {
        const char* root;
        const char* name;
        int width;
        int height;
        std::vector<std::string> types;
    };
    // Names are lowered, so "MyChip" gives "mychip", while "Ä" stays as it is in "ÄBc". Any casing
    // of "Package" keeps the name "chip" from the id "x-chip-1". A width of " 7abc" reads its
    // leading 7, and "abc" or an out-of-range height gives 0. Only a type attribute reaches
    // setSubcTypeStr.
    const std::vector<Case> cases = {
        {"name=\"MyChip\" width=\"12\" height=\"-3\"", "mychip", 12, -3, {}},
        {"name=\"Package\"", "chip", 0, 0, {}},
        {"name=\"PACKAGE\" width=\" 7abc\"", "chip", 7, 0, {}},
        {"width=\"abc\" height=\"99999999999\"", "chip", 0, 0, {}},
        {"type=\"subcLogic\" name=\"ÄBc\"", "Äbc", 0, 0, {"subcLogic"}},
    };
    for (const Case& k : cases) {
        const auto ch = chip("x-chip-1");
        const std::string errors = ch->read(write_file(c.data() / "p" / "p.package", package(k.root)));
        EXPECT_EQ(errors, "") << k.root;
        EXPECT_EQ(Chip::loadError, 0) << k.root;
        EXPECT_EQ(ch->getName(), k.name) << k.root;
        EXPECT_EQ(ch->getWidth(), k.width) << k.root;
        EXPECT_EQ(ch->getHeight(), k.height) << k.root;
        EXPECT_EQ(ch->types, k.types) << k.root;
        EXPECT_TRUE(ch->isInitialized()) << k.root;
        // Neither file name ends in "_LS", so the plain drawing is kept.
        EXPECT_FALSE(ch->getLogicSymbol()) << k.root;
    }
}

TEST(Chip, PinsAreNumberedOverCompleteElements)
{
    FileCircuit c;
    const auto ch = chip("Chip-3");
    // "a 1" loses its space and becomes "a1". "b" lacks a label and "other" is no pin, so neither
    // gets a number. That leaves a=1, c=2, d=3, e=4 and f=5.
    const std::string pins = pin("a 1", "", "A") + "  <pin id=\"b\" type=\"\" />\n"
                             + "  <other id=\"x\" type=\"\" label=\"\" />\n" + pin("c", "NC", "C") + pin("d", "nc", "D")
                             + pin("e", "unused", "") + pin("f", "inv", "F");
    ch->read(write_file(c.data() / "p.package", package("", pins)));

    // Only "c" of the three NC spellings goes to addPin: the upper-case "NC" counts as connected,
    // while "nc" and "unused" are kept apart.
    const std::vector<PinCall> expected = {{"a1", "", "A", 1}, {"c", "NC", "C", 2}, {"f", "inv", "F", 5}};
    EXPECT_EQ(ch->calls, expected);
    ASSERT_EQ(ch->getPins().size(), 3u);
    EXPECT_EQ(ch->getPins()[0]->getId(), "Chip-3-a1");
    // Only the pins from addPin count as electrical pins, so there are 3 of them.
    EXPECT_EQ(ch->getNumEpins(), 3);
    EXPECT_EQ(ch->getEpin(2), ch->getPins()[2]);

    ASSERT_EQ(ch->getUnconnectedPins().size(), 2u);
    const Pin* d = ch->getUnconnectedPins()[0];
    EXPECT_EQ(d->getId(), "Chip-3-d");
    // "d" is the third counted pin, so its index is 3 - 1 = 2.
    EXPECT_EQ(d->getIndex(), 2);
    EXPECT_TRUE(d->isUnused());
    EXPECT_EQ(ch->pinLabel(d), "D");
    EXPECT_EQ(ch->getUnconnectedPins()[1]->getId(), "Chip-3-e");
    // Unconnected pins are registered in the circuit under their full id.
    EXPECT_EQ(c.circuit()->getPin("Chip-3-d"), d);
}

// A second read of a changed file drops the old unconnected pin from the circuit and adds the new
// one, while the single connected pin is still the only one.
TEST(Chip, AReadReplacesTheUnconnectedPins)
{
    FileCircuit c;
    const auto ch = chip("Chip-1");
    const fs::path file = write_file(c.data() / "p.package", package("", pin("a") + pin("old", "nc")));
    ch->read(file);
    write_file(file, package("", pin("a") + pin("new", "nc")));
    ch->reread();
    EXPECT_EQ(c.circuit()->getPin("Chip-1-old"), nullptr);
    ASSERT_EQ(ch->getUnconnectedPins().size(), 1u);
    EXPECT_EQ(ch->getUnconnectedPins()[0]->getId(), "Chip-1-new");
    EXPECT_EQ(ch->getPins().size(), 1u);
}

// Only "x_LS.package" exists, so a read of "x.package" switches to it and takes its width of 5.
TEST(Chip, AMissingDrawingIsReplacedByTheOtherOnceOnly)
{
    FileCircuit c;
    const fs::path folder = c.data() / "x";
    write_file(folder / "x_LS.package", package("width=\"5\"", pin("a")));

    const auto ch = chip();
    EXPECT_EQ(ch->read(folder / "x.package"), "");
    EXPECT_EQ(Chip::loadError, 0);
    EXPECT_EQ(ch->getPackagePath(), (folder / "x_LS.package").u8string());
    EXPECT_TRUE(ch->getLogicSymbol());
    EXPECT_EQ(ch->getWidth(), 5);

    // Initialised: a missing file changes nothing, silently.
    EXPECT_EQ(ch->read(folder / "y.package"), "");
    // The chip is already initialised, so the missing "y.package" only sets loadError to 1 and
    // keeps the pin read before.
    EXPECT_EQ(Chip::loadError, 1);
    EXPECT_EQ(ch->getPins().size(), 1u);

    // Not initialised, neither ending.
    const auto other = chip();
    // "x.pkg" has neither package ending, so no other drawing is tried, and an uninitialised chip
    // reports that no package files were found.
    EXPECT_EQ(other->read(folder / "x.pkg"), "Chip::initChip: No package files found.\n");
    EXPECT_EQ(Chip::loadError, 1);
}

// With no "x_LS.package" on disk, the switch points the package path at it but sets loadError to
// 1, leaves the plain drawing in use, keeps both pins and prints nothing.
TEST(Chip, SwitchingToAMissingLogicSymbolKeepsThePins)
{
    FileCircuit c;
    const fs::path file = write_file(c.data() / "x" / "x.package", package("", pin("a") + pin("b")));
    const auto ch = chip();
    ch->read(file);
    StderrCapture err;
    ch->setLogicSymbol(true);
    EXPECT_EQ(Chip::loadError, 1);
    EXPECT_FALSE(ch->getLogicSymbol());
    EXPECT_EQ(ch->getPins().size(), 2u);
    EXPECT_EQ(ch->getPackagePath(), (c.data() / "x" / "x_LS.package").u8string());
    EXPECT_EQ(err.text(), "");
}

// Each case leaves loadError at 3, the chip uninitialised and without pins. A pipe without a
// writer would block a reader that opened it, so this case would hang rather than fail.
TEST(Chip, FilesThatAreNoPackages)
{
    FileCircuit c;
    const fs::path pipe = c.data() / "pipe.package";
    fs::create_directories(c.data());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(c.data() / "folder.package");
    struct Case
    {
        const char* name;
        fs::path path;
        bool parserLine;  // the reader's own "Cannot read file" line comes first
    };
    const std::vector<Case> cases = {
        {"wrong root", write_file(c.data() / "root.package", "<packageA />"), false},
        {"not XML", write_file(c.data() / "bad.package", "<packageB <pin"), true},
        {"empty", write_file(c.data() / "empty.package", ""), true},
        {"folder", c.data() / "folder.package", true},
        {"pipe", pipe, true},
    };
    for (const Case& k : cases) {
        const auto ch = chip();
        const std::string errors = ch->read(k.path);
        EXPECT_EQ(Chip::loadError, 3) << k.name;
        const std::string line = "Chip::initChip: Error: Not a valid Package file: " + k.path.u8string() + "\n";
        // The length check comes first, because substr on a shorter text would throw instead of
        // failing the test.
        ASSERT_GE(errors.size(), line.size()) << k.name;
        EXPECT_EQ(errors.substr(errors.size() - line.size()), line) << k.name;
        // The parser's line has to open the output. Only the well-formed file with the wrong root
        // skips it.
        EXPECT_EQ(errors.find("Chip::initChip: Cannot read file:") == 0, k.parserLine) << k.name << errors;
        EXPECT_FALSE(ch->isInitialized()) << k.name;
        EXPECT_TRUE(ch->getPins().empty()) << k.name;
    }
}

class NestedPackageFile : public ::testing::TestWithParam<nested_xml::Depth>
{
};

// Elements inside a pin nest the package file to the depth of the case.
TEST_P(NestedPackageFile, IsReadToTheLimitAndRefusedBeyondIt)
{
    FileCircuit c;
    const nested_xml::Depth& depth = GetParam();
    // The root and the pin are two of the levels, so levels - 2 nested elements bring the document
    // to the case's depth.
    const fs::path path =
        write_file(c.data() / "deep.package",
                   package("name=\"Deep\"", "<pin id=\"a\" type=\"\" label=\"A\">"
                                                + nested_xml::nested("x", depth.levels - 2) + "</pin>"));
    const auto ch = chip();
    const std::string errors = ch->read(path);
    if (depth.read) {
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Chip::loadError, 0);
        EXPECT_EQ(ch->calls, (std::vector<PinCall>{{"a", "", "A", 1}}));
    } else {
        // Beyond the limit the reader's own message comes first, followed by the package error,
        // both naming the same path.
        EXPECT_EQ(errors, "Chip::initChip: Cannot read file:\n" + path.u8string()
                              + "\nError: Error parsing Element.\nChip::initChip: Error: Not a valid Package file: "
                              + path.u8string() + "\n");
        EXPECT_EQ(Chip::loadError, 3);
        EXPECT_FALSE(ch->isInitialized());
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedPackageFile, ::testing::ValuesIn(nested_xml::kDepths), nested_xml::depth_name);

// The three paths are a file outside the data folders, a path that climbs out through "..", and a
// missing "x.package" whose other drawing is a link pointing outside.
TEST(Chip, FilesOutsideTheDataFoldersAreNotRead)
{
    FileCircuit c;
    TempFolder outside;
    const fs::path secret = write_file(outside.path() / "s.package", package("name=\"secret\"", pin("a")));
    fs::create_directories(c.data() / "x");
    fs::create_symlink(secret, c.data() / "x" / "x_LS.package");
    write_file(c.data() / "in.package", package("name=\"inside\""));
    write_file(c.folder() / "beside.package", package("name=\"beside\""));

    for (const fs::path& path :
         {secret, c.data() / ".." / "data" / ".." / "beside.package", c.data() / "x" / "x.package"}) {
        const auto ch = chip();
        const std::string errors = ch->read(path);
        EXPECT_EQ(Chip::loadError, 1) << path;
        EXPECT_NE(errors.find("is outside the data folders"), std::string::npos) << errors;
        EXPECT_FALSE(ch->isInitialized()) << path;
        // Nothing was read, so the name still comes from the id "Chip-1".
        EXPECT_EQ(ch->getName(), "Chip") << path;
    }
    // Through ".." that stays inside.
    const auto ch = chip();
    // The path goes through ".." but ends inside the data folder, so the file is read.
    EXPECT_EQ(ch->read(c.data() / "x" / ".." / "in.package"), "");
    EXPECT_EQ(ch->getName(), "inside");
}

}  // namespace
