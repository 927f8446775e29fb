// The editable package: defaults, loading through "Package_File" (inside
// the data folders only, stopping a run), the one-board rule, the written
// file, and the console prompts answered by scripts.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SubcircuitFiles.h"
#include "common/TestNames.h"
#include "components/subcircuits/DataFolders.h"
#include "components/subcircuits/SubPackage.h"
#include "framework/Circuit.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"

namespace {

using namespace subc_test;
using part_test::item;

// Collects the ids in the vector's own order, so the comparisons below check which pins exist and
// also their order.
std::vector<std::string> pin_ids(const std::vector<Pin*>& pins)
{
    std::vector<std::string> ids;
    for (const Pin* p : pins)
        ids.push_back(p->getId());
    return ids;
}

// Builds a "Package" part item for FileCircuit::load; attributes default to none, so the part
// starts with its default properties.
std::string package_item(const std::string& id, const part_test::Attributes& attributes = {})
{
    return item("Package", id, attributes);
}

// The XML declaration that each written package file is expected to start with, ahead of the
// packageB element.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// Sets the application folder and the application's data folder for one
// test (a new circuit resets them to the executable's).
class AppFolders
{
public:
    // The members copy the current global folders before the body overwrites them, so the
    // destructor can put them back. Copying is deleted so that only one object restores them.
    AppFolders(const fs::path& app, const fs::path& data) : m_app(app_folder), m_data(data_folder)
    {
        app_folder = app.u8string();
        data_folder = data.u8string();
    }
    ~AppFolders()
    {
        app_folder = m_app;
        data_folder = m_data;
    }
    AppFolders(const AppFolders&) = delete;
    AppFolders& operator=(const AppFolders&) = delete;

private:
    std::string m_app;
    std::string m_data;
};

// The name comes from the id up to its first '-': "Package-1" gives "Package" and "A-B-7" gives
// "A", while "Pkg", with no dash, is kept whole. A fresh package is 4 by 8, of type "None", has no
// file and does not make the circuit's board.
TEST(SubPackage, NewPackage)
{
    FileCircuit c;
    c.load(package_item("Package-1") + package_item("Pkg") + package_item("A-B-7"));
    auto* p = c.get<SubPackage>("Package-1");
    EXPECT_EQ(p->getName(), "Package");
    EXPECT_EQ(c.get<SubPackage>("Pkg")->getName(), "Pkg");
    EXPECT_EQ(c.get<SubPackage>("A-B-7")->getName(), "A");
    EXPECT_EQ(p->getWidth(), 4);
    EXPECT_EQ(p->getHeight(), 8);
    EXPECT_TRUE(p->getLogicSymbol());
    EXPECT_FALSE(p->isModified());
    EXPECT_EQ(c.part().prop("Package-1", "SubcType"), "None");
    EXPECT_EQ(c.part().prop("Package-1", "Package_File"), "");
    EXPECT_EQ(c.circuit()->getBoard(), nullptr);

    // "new" has no extension, so ".package" is appended. A package without pins is written as a
    // self-closing element.
    ASSERT_TRUE(p->savePackage((c.folder() / "new").u8string()));
    EXPECT_EQ(read_file(c.folder() / "new.package"),
              std::string(kDeclaration) + "<packageB name=\"Package\" width=\"4\" height=\"8\" type=\"None\" />\n");
}

// The file lists x, A, B, O. Pin "x" has type "nc", so it stays a package pin but is left out of
// getPins, and the package pins list it last. Both "inv" and "inverted" make a pin inverted. The
// file's name "Adder" reads back lowercased, and its type replaces the "None" given in the item.
TEST(SubPackage, LoadsAFileIntoPinsConnectedFirst)
{
    FileCircuit c;
    const fs::path file = write_file(
        c.data() / "p" / "p.package",
        package("name=\"Adder\" type=\"Logic\" width=\"6\" height=\"9\"",
                pin("x", "nc", "") + pin("A", "inv", "A<=B") + pin("B", "", "b") + pin("O", "inverted", "")));
    c.load(package_item("Package-1", {{"SubcType", "None"}, {"Package_File", file.u8string()}}));
    auto* p = c.get<SubPackage>("Package-1");
    EXPECT_EQ(pin_ids(p->getPackagePins()),
              (std::vector<std::string>{"Package-1-A", "Package-1-B", "Package-1-O", "Package-1-x"}));
    EXPECT_EQ(pin_ids(p->getPins()), (std::vector<std::string>{"Package-1-A", "Package-1-B", "Package-1-O"}));
    EXPECT_TRUE(p->getPins()[0]->isInverted());
    EXPECT_FALSE(p->getPins()[1]->isInverted());
    EXPECT_TRUE(p->getPins()[2]->isInverted());
    EXPECT_EQ(c.part().prop("Package-1", "SubcType"), "Logic");  // the file's type
    EXPECT_EQ(p->getName(), "adder");
    EXPECT_FALSE(p->getLogicSymbol());  // from the path
    EXPECT_EQ(p->getPackagePath(), file.u8string());

    // Written back: connected pins first, labels as character references.
    const fs::path out = c.folder() / "out.package";
    // Saving moves the package path to the written file. "inverted" is written back as "inv", and
    // the '<' and '=' in the label are written as character references.
    ASSERT_TRUE(p->savePackage(out.u8string()));
    EXPECT_EQ(read_file(out), std::string(kDeclaration)
                                  + "<packageB name=\"adder\" width=\"6\" height=\"9\" type=\"Logic\">\n"
                                    "    <pin id=\"A\" label=\"A&#x3C;&#x3D;B\" type=\"inv\" />\n"
                                    "    <pin id=\"B\" label=\"b\" type=\"\" />\n"
                                    "    <pin id=\"O\" label=\"\" type=\"inv\" />\n"
                                    "    <pin id=\"x\" label=\"\" type=\"nc\" />\n"
                                    "</packageB>\n");
    EXPECT_EQ(p->getPackagePath(), out.u8string());

    // Read back: the label as it was.
    fs::copy_file(out, c.data() / "out.package");
    // The copy is placed in the circuit's data folder because Package_File is only accepted inside
    // the data folders, as tested below.
    c.load(package_item("Package-2", {{"Package_File", (c.data() / "out.package").u8string()}}));
    auto* again = c.get<SubPackage>("Package-2");
    ASSERT_EQ(again->getPins().size(), 3u);
    EXPECT_EQ(again->pinLabel(again->getPins()[0]), "A<=B");
}

// ".package" is appended unless the given path already ends in exactly ".package". "x.PACKAGE"
// differs in case and gets the extension. A dot in a folder name such as "a.b" does not count as
// an extension.
TEST(SubPackage, SavePaths)
{
    FileCircuit c;
    c.load(package_item("Package-1"));
    auto* p = c.get<SubPackage>("Package-1");
    const fs::path f = c.folder();
    // The expected names assume that the only dots in these paths are the ones the cases add.
    if (f.u8string().find('.') != std::string::npos)
        GTEST_SKIP() << "the temporary folder's path holds a \".\"";
    fs::create_directories(f / "pkg");
    fs::create_directories(f / "a.b");
    struct Case
    {
        fs::path given;
        fs::path written;
    };
    const std::vector<Case> cases = {
        {f / "pkg" / "x", f / "pkg" / "x.package"},
        {f / "x.PACKAGE", f / "x.PACKAGE.package"},
        {f / "a.b" / "c", f / "a.b" / "c.package"},
        {f / "y.package", f / "y.package"},
    };
    for (const Case& k : cases) {
        // The marker is set before each save, so a cleared marker shows that this save reset it.
        p->setModified(true);
        ASSERT_TRUE(p->savePackage(k.given.u8string())) << k.given;
        EXPECT_TRUE(fs::is_regular_file(k.written)) << k.written;
        EXPECT_EQ(p->getPackagePath(), k.written.u8string());
        EXPECT_EQ(c.part().prop("Package-1", "Package_File"), k.written.u8string());
        EXPECT_FALSE(p->isModified());
    }

    // A path that is "package" itself has that extension.
    {
        // "package" is relative, so it is written into the working folder. The working folder is
        // restored before any assertion, so a failure cannot leave it changed. The stored path
        // stays as it was typed, not made absolute.
        const fs::path working = fs::current_path();
        fs::current_path(f / "pkg");
        const bool saved = p->savePackage("package");
        fs::current_path(working);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(fs::is_regular_file(f / "pkg" / "package"));
        EXPECT_EQ(p->getPackagePath(), "package");
        // A known good path is saved again so that the failure checks below can compare against
        // it.
        ASSERT_TRUE(p->savePackage((f / "y.package").u8string()));
    }

    // Failures leave the path and the marker: a folder that is not there,
    // and output that cannot be written.
    fs::create_symlink("/dev/full", f / "full.package");
    // A missing folder fails when the file is opened. The /dev/full link opens, but writing to it
    // fails. In both cases one "Cannot write file" line is printed, and the old path and the
    // modified marker are kept.
    for (const fs::path& bad : {f / "missing" / "z.package", f / "full.package"}) {
        p->setModified(true);
        StderrCapture err;
        EXPECT_FALSE(p->savePackage(bad.u8string())) << bad;
        EXPECT_EQ(err.text(), "Cannot write file " + bad.u8string() + "\n");
        EXPECT_EQ(p->getPackagePath(), (f / "y.package").u8string());
        EXPECT_TRUE(p->isModified());
    }
}

// "subcBoard" is accepted at load and stored as "Board", and that package becomes the circuit's
// board. A second board at load gets the error text and falls back to "None".
TEST(SubPackage, OneBoardPerCircuit)
{
    FileCircuit c;
    c.load(package_item("Package-1", {{"SubcType", "subcBoard"}}));
    auto* first = c.get<SubPackage>("Package-1");
    EXPECT_EQ(c.part().prop("Package-1", "SubcType"), "Board");
    EXPECT_EQ(c.circuit()->getBoard(), first);

    const std::string errors = c.load(package_item("Package-2", {{"SubcType", "Board"}}));
    EXPECT_EQ(errors, "SubPackage::setSubcTypeStr: ERROR: Only one Board allowed");
    EXPECT_EQ(c.part().prop("Package-2", "SubcType"), "None");
    {
        StderrCapture err;
        EXPECT_FALSE(c.part().set("Package-2", "SubcType", "Module"));
        EXPECT_FALSE(c.part().set("Package-1", "SubcType", "Shield"));  // taken by itself
    }
    EXPECT_EQ(c.part().prop("Package-1", "SubcType"), "Board");

    // Once the board is set to a non-board type, the slot is free and "Shield" can take it. An
    // unknown text is stored as "None", which clears the board again.
    EXPECT_TRUE(c.part().set("Package-1", "SubcType", "Logic"));
    EXPECT_EQ(c.circuit()->getBoard(), nullptr);
    EXPECT_TRUE(c.part().set("Package-2", "SubcType", "Shield"));
    EXPECT_EQ(c.circuit()->getBoard(), c.get<SubPackage>("Package-2"));
    EXPECT_TRUE(c.part().set("Package-2", "SubcType", "nonsense"));  // "None"
    EXPECT_EQ(c.circuit()->getBoard(), nullptr);
}

// Three refusals are checked: an absolute path elsewhere, a ".." that climbs out of the data
// folder, and a link inside it whose target lies outside. Each one prints the error, returns false
// and leaves the pins, the path and the property as they were.
TEST(SubPackage, PackageFilesOnlyFromTheDataFolders)
{
    FileCircuit c;
    TempFolder outside;
    const fs::path good = write_file(c.data() / "good" / "good.package", package("", pin("a") + pin("b")));
    const fs::path secret = write_file(outside.path() / "secret.package", package("", pin("s")));
    write_file(c.folder() / "beside.package", package("", pin("s")));
    fs::create_symlink(secret, c.data() / "link.package");
    c.load(package_item("Package-1", {{"Package_File", good.u8string()}}));
    auto* p = c.get<SubPackage>("Package-1");
    ASSERT_EQ(p->getPins().size(), 2u);

    for (const fs::path& path : {secret, c.data() / ".." / "beside.package", c.data() / "link.package"}) {
        StderrCapture err;
        EXPECT_FALSE(c.part().set("Package-1", "Package_File", path.u8string())) << path;
        EXPECT_EQ(err.text(),
                  "Error: Package-1 Package_File: \"" + path.u8string() + "\" is outside the data folders\n");
        EXPECT_EQ(p->getPins().size(), 2u);
        EXPECT_EQ(p->getPackagePath(), good.u8string());
        EXPECT_EQ(c.part().prop("Package-1", "Package_File"), good.u8string());
    }
    // A relative path is taken from the application folder, never from
    // the working folder.
    EXPECT_EQ(from_app_folder("data/x/x.package", "/app"), fs::path("/app/data/x/x.package"));
    EXPECT_EQ(from_app_folder("/abs/x.package", "/app"), fs::path("/abs/x.package"));
    EXPECT_TRUE(lies_inside("/app/data/x/x.package", "/app/data"));
    // lies_inside compares whole path components after resolving "..". So a path that climbs back
    // out, the folder itself, and a sibling that only shares the prefix ("database") are all
    // outside.
    EXPECT_FALSE(lies_inside("/app/data/../x.package", "/app/data"));
    EXPECT_FALSE(lies_inside("/app/data", "/app/data"));
    EXPECT_FALSE(lies_inside("/app/database/x", "/app/data"));

    // A missing file inside them: the chip's own handling (silent once a
    // package was read), the path taken, the old pins gone.
    StderrCapture err;
    // The path is inside the data folders, so it is accepted even though no file exists there. No
    // message is printed, the pins are cleared, and the path is still taken.
    EXPECT_TRUE(c.part().set("Package-1", "Package_File", (c.data() / "none.pkg").u8string()));
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(Chip::loadError, 1);
    EXPECT_TRUE(p->getPins().empty());
    EXPECT_EQ(p->getPackagePath(), (c.data() / "none.pkg").u8string());
}

// The rail, resistor and ground give the simulator a circuit it can run. Setting Package_File
// while running stops the run before the file is loaded.
TEST(SubPackage, LoadingDuringARunStopsIt)
{
    FileCircuit c;
    const fs::path file = write_file(c.data() / "p.package", package("", pin("a")));
    c.load(package_item("Package-1") + item("Rail", "Rail-1") + item("Resistor", "R-1") + item("Ground", "G-1")
           + part_test::wire("Rail-1-outnod", "R-1-lPin") + part_test::wire("R-1-rPin", "G-1-Gnd"));
    c.part().start();
    EXPECT_TRUE(c.part().set("Package-1", "Package_File", file.u8string()));
    EXPECT_EQ(c.part().sim()->simState(), Simulator::kStopped);
    EXPECT_EQ(c.get<SubPackage>("Package-1")->getPins().size(), 1u);
}

// Removing a modified package asks a question. " yes please" counts as yes and leads to a save
// prompt, whose answer is out1 with ".package" appended. "Y" counts as no, and an empty script
// saves nothing. An unmodified package asks nothing.
TEST(SubPackage, ConsolePrompts)
{
    FileCircuit c;
    c.load(package_item("Package-1") + package_item("Package-2") + package_item("Package-3")
           + package_item("Package-4"));
    const std::string out1 = (c.folder() / "one").u8string();
    struct Case
    {
        const char* id;
        bool modified;
        std::vector<std::string> answers;
        std::string output;
        bool saved;
    };
    const std::string question = "\nPackage has been modified.\nDo you want to save your changes? (yes/no)\n";
    const std::vector<Case> cases = {
        {"Package-1", true, {" yes please", out1}, question + "Save Package: ", true},
        {"Package-2", true, {"Y"}, question, false},
        {"Package-3", true, {}, question, false},
        {"Package-4", false, {"yes", out1}, "", false},
    };
    for (const Case& k : cases) {
        // The output file is removed before each case, so fs::exists reports only that case's
        // save.
        fs::remove(out1 + ".package");
        auto* p = c.get<SubPackage>(k.id);
        p->setModified(k.modified);
        ConsoleScript script(k.answers);
        StdoutCapture out;
        c.circuit()->removeComponent(p);
        EXPECT_EQ(out.text(), k.output) << k.id;
        EXPECT_EQ(fs::exists(out1 + ".package"), k.saved) << k.id;
        EXPECT_EQ(c.circuit()->getComponent(k.id), nullptr) << k.id;  // taken out in every case
    }

    // An empty line saves nothing; the load prompt records the change.
    c.load(package_item("Package-5"));
    auto* p = c.get<SubPackage>("Package-5");
    {
        // The single empty answer ends the save prompt without writing a file.
        ConsoleScript script({""});
        StdoutCapture out;
        p->savePackageAs();
        EXPECT_EQ(out.text(), "Save Package: ");
    }
    const fs::path file = write_file(c.data() / "l.package", package("", pin("a")));
    {
        // A typed path that loads is recorded as one history entry, naming Package_File and
        // holding the typed text.
        ConsoleScript script({file.u8string()});
        StdoutCapture out;
        p->loadPackagePrompt();
        EXPECT_EQ(out.text(), "Load Package File: ");
    }
    EXPECT_EQ(p->getPins().size(), 1u);
    ASSERT_EQ(c.circuit()->getHistory().size(), 1u);
    EXPECT_EQ(c.circuit()->getHistory()[0][0].propName, "Package_File");
    EXPECT_EQ(c.circuit()->getHistory()[0][0].stateText, file.u8string());

    // Without a script the console is at its end: nothing waits.
    p->setModified(true);
    StdoutCapture out;
    p->savePackageAs();
    EXPECT_FALSE(fs::exists(c.folder() / ".package"));
}

// Where the file may be: in the circuit's data folder, in another data folder
// (the application's), or outside both.
enum class Place { CircuitData, AppData, Outside };

// A case for reading Package_File back. "loaded" is whether setting the property should succeed.
struct ReadBackCase
{
    const char* name;
    Place place;
    const char* text;  // from the folder of the place; absolute when null
    bool loaded;
};

// gtest prints a parameter through PrintTo, so failures show only the case's name.
void PrintTo(const ReadBackCase& c, std::ostream* os)
{
    *os << c.name;
}

// A circuit file in a folder with a "data" folder beside it, an application
// folder with its own data folder, and a folder outside both; the package
// file p.package in each of them.
class PackageFileTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so app exists before folders reads its path. folders
    // is set after c, whose construction resets the global folders.
    PackageFileTest() : folders(app.path(), app.path() / "data")
    {
        c.load(package_item("Package-1"));
        editable = c.get<SubPackage>("Package-1");
        for (const fs::path& folder : {c.data(), app.path() / "data", outside.path()})
            write_file(folder / "p.package", package_text);
    }

    // Every value other than CircuitData and AppData, including Outside, maps to the outside
    // folder.
    fs::path folderOf(Place place) const
    {
        switch (place) {
        case Place::CircuitData:
            return c.data();
        case Place::AppData:
            return app.path() / "data";
        default:
            return outside.path();
        }
    }

    // Two pins, so a successful load shows exactly two pins.
    const std::string package_text = package("", pin("a") + pin("b"));
    FileCircuit c;
    TempFolder app;
    TempFolder outside;
    // Declared after c, so the global folders are set after the circuit is built and restored
    // before it is destroyed.
    AppFolders folders;
    SubPackage* editable = nullptr;
};

class PackageFileReadBackTest : public PackageFileTest, public ::testing::WithParamInterface<ReadBackCase>
{
};

// The text given reads back as it was; the file is read through the path it
// resolves to, relative texts from the application folder.
TEST_P(PackageFileReadBackTest, ReadsBackTheTextItWasGiven)
{
    // A null text means the absolute path of p.package in the case's folder. A relative text
    // resolves from the application folder. For example, "data/../data/./p.package" becomes
    // app/data/../data/./p.package as the package path, while the property keeps the text as
    // typed.
    const ReadBackCase& k = GetParam();
    const std::string text = k.text ? k.text : (folderOf(k.place) / "p.package").u8string();
    const fs::path resolved = k.text ? app.path() / k.text : fs::path(text);
    StderrCapture err;
    EXPECT_EQ(c.part().set("Package-1", "Package_File", text), k.loaded);
    EXPECT_EQ(editable->getPins().size(), k.loaded ? 2u : 0u);
    // When refused, the property and the package path stay empty, as they were before, and the
    // only error printed names the data folders.
    EXPECT_EQ(c.part().prop("Package-1", "Package_File"), k.loaded ? text : "");
    EXPECT_EQ(editable->getPackagePath(), k.loaded ? resolved.u8string() : "");
    EXPECT_EQ(err.text().find("is outside the data folders") != std::string::npos, !k.loaded) << err.text();
}

INSTANTIATE_TEST_SUITE_P(Texts, PackageFileReadBackTest,
                         ::testing::Values(ReadBackCase{"Relative", Place::AppData, "data/p.package", true},
                                           ReadBackCase{"RelativeWithDots", Place::AppData, "data/../data/./p.package",
                                                        true},
                                           ReadBackCase{"Absolute", Place::CircuitData, nullptr, true},
                                           ReadBackCase{"RelativeOutside", Place::AppData, "../p.package", false},
                                           ReadBackCase{"AbsoluteOutside", Place::Outside, nullptr, false}),
                         tarnek_test::named_by(&ReadBackCase::name));

// A case for the load prompt. place chooses where the typed absolute path points.
struct PromptCase
{
    const char* name;
    Place place;
    bool circuitFile;       // the circuit has a file path
    const char* readsBack;  // "Package_File" after the prompt; "<typed>" for the typed text
};

void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadPromptTest : public PackageFileTest, public ::testing::WithParamInterface<PromptCase>
{
};

// A typed path that loads becomes "Package_File" as seen from the folder of
// the circuit's file, and the change is recorded with the typed text; a
// refused one changes and records nothing.
TEST_P(LoadPromptTest, TheLoadedPathIsKeptRelativeToTheCircuitsFile)
{
    // Without a circuit file the property keeps the typed text. "<app>" expects a path from the
    // circuit's folder to the application's data folder, which assumes both temporary folders
    // share one parent. A refused path leaves the property empty and records no history.
    const PromptCase& k = GetParam();
    if (!k.circuitFile)
        c.circuit()->setFilePath("");
    const std::string typed = (folderOf(k.place) / "p.package").u8string();
    std::string expected = k.readsBack;
    if (expected == "<typed>")
        expected = typed;
    else if (expected == "<app>")
        expected = "../" + app.path().filename().u8string() + "/data/p.package";
    {
        ConsoleScript script({typed});
        StdoutCapture out;
        StderrCapture err;
        editable->loadPackagePrompt();
        EXPECT_EQ(out.text(), "Load Package File: ");
    }
    const bool loaded = k.place != Place::Outside;
    EXPECT_EQ(editable->getPins().size(), loaded ? 2u : 0u);
    EXPECT_EQ(c.part().prop("Package-1", "Package_File"), expected);
    EXPECT_EQ(editable->getPackagePath(), loaded ? typed : "");
    ASSERT_EQ(c.circuit()->getHistory().size(), loaded ? 1u : 0u);
    if (loaded) {
        EXPECT_EQ(c.circuit()->getHistory()[0][0].stateText, typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LoadPromptTest,
                         ::testing::Values(PromptCase{"BesideTheCircuit", Place::CircuitData, true, "data/p.package"},
                                           PromptCase{"ElsewhereInTheDataFolders", Place::AppData, true, "<app>"},
                                           PromptCase{"NoCircuitFile", Place::AppData, false, "<typed>"},
                                           PromptCase{"Refused", Place::Outside, true, ""}),
                         tarnek_test::named_by(&PromptCase::name));

// Linking a component once marks it as a main component, and linking it again clears the mark. The
// null call only checks that a null argument is accepted.
TEST(SubPackage, LinkingMarksMainComponents)
{
    FileCircuit c;
    c.load(package_item("Package-1") + item("Resistor", "R-1"));
    auto* p = c.get<SubPackage>("Package-1");
    Component* r = c.get("R-1");
    p->linkComponent(r);
    EXPECT_TRUE(r->isMainComp());
    p->linkComponent(r);
    EXPECT_FALSE(r->isMainComp());
    p->linkComponent(nullptr);
}

}  // namespace
