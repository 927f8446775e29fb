/*
 * Exercises the component-set loader: scanning a folder for set files, reading one set file, and
 * looking up an item's folder later. Each test gets its own temporary folder, writes set files
 * into it, and captures stdout and stderr so the exact progress and error lines can be compared.
 * Parameterised suites cover missing folders, broken files, nesting depth and folder look-ups. The
 * loader maps each item name to the set file that first listed it, and a later look-up reads that
 * file again.
 */
#include "framework/ComponentSetLoader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/NestedXml.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"

namespace fs = std::filesystem;

namespace {

// Printed before the name of each set file that was read.
const std::string kLoaded = "        Loaded Component set:           ";

// Wraps item lines in a root and one itemset with category "Logic" and folder "logic".
std::string set_file(const std::string& items)
{
    return "<?xml version=\"1.0\"?>\n<itemlib>\n  <itemset category=\"Logic\" folder=\"logic\">\n" + items
           + "  </itemset>\n</itemlib>\n";
}

std::string item(const std::string& name)
{
    return "    <item name=\"" + name + "\" icon=\"ic.png\" info=\"text\"/>\n";
}

// A fresh folder per test, removed afterwards.
class ComponentSetLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        // If creation fails the test stops before using the folder.
        std::string pattern = (fs::temp_directory_path() / "tarnek-sets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Creates missing parent folders and writes in binary so the bytes land as given. Returns the
    // full path.
    std::string write(const std::string& relative, const std::string& content)
    {
        const fs::path path = m_folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::string quoted_folder() const { return "\"" + m_folder.string() + "\""; }

    // The scan's own header: a blank line, the title and the quoted folder. A scan ends with one
    // more newline after the list of loaded files.
    std::string scan_header() const { return "\nLoading Component sets at:\n" + quoted_folder() + "\n"; }

    // Runs `loader` over a folder, or over one set file, keeping what it
    // wrote in `out` and `errors`.
    void scan(const fs::path& folder)
    {
        // Each call overwrites `out` and `errors`, so a test sees only what its latest call
        // printed.
        capture([&] { loader.loadSets(folder); });
    }
    void read(const std::string& file)
    {
        capture([&] { loader.loadSetFile(file); });
    }

    fs::path m_folder;
    ComponentSetLoader loader;
    std::string out;
    std::string errors;

private:
    template <class Run>
    void capture(Run run)
    {
        // Both captures stay alive for the whole run, and their text is taken before they are
        // destroyed.
        StdoutCapture outCapture;
        StderrCapture errorCapture;
        run();
        out = outCapture.text();
        errors = errorCapture.text();
    }
};

TEST_F(ComponentSetLoaderTest, ConstructionMakesTheLoaderCurrentUntilItIsDestroyed)
{
    auto first = std::make_unique<ComponentSetLoader>();
    // Constructing a loader makes it current. Destroying the current one sets current to null
    // rather than restoring an earlier loader, and destroying a non-current loader leaves current
    // alone.
    EXPECT_EQ(current_set_loader, first.get());
    {
        ComponentSetLoader second;
        EXPECT_EQ(current_set_loader, &second);
    }
    EXPECT_EQ(current_set_loader, nullptr);
    ComponentSetLoader third;
    first.reset();
    EXPECT_EQ(current_set_loader, &third);
}

struct MissingCase
{
    const char* label;
    const char* relative;    // below the test folder
    bool createAsFile;       // a file stands where the folder is expected
    const char* quotedTail;  // how the name appears in the message
};

// Quotes and backslashes in the folder name are escaped with a backslash in the message. A file
// standing where the folder should be counts as missing.
const MissingCase kMissingCases[] = {
    {"plain", "data", false, "/data\""},
    {"quote_and_backslash", "da\"ta\\x", false, "/da\\\"ta\\\\x\""},
    {"file_instead_of_folder", "data", true, "/data\""},
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c)
{
    return out << c.label;
}

class MissingFolderTest : public ComponentSetLoaderTest, public testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingFolderTest, ReportsTheQuotedFolderAndLoadsNothing)
{
    const MissingCase& c = GetParam();
    if (c.createAsFile)
        write(c.relative, set_file(item("7400")));
    scan(m_folder / c.relative);
    // Only an error is printed: there is no scan header, and nothing is recorded.
    EXPECT_EQ(errors, "Directory does not exist: \"" + m_folder.string() + c.quotedTail + "\n");
    EXPECT_EQ(out, "");
    EXPECT_TRUE(loader.getItemNames().empty());
    EXPECT_TRUE(loader.getItemSetFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, MissingFolderTest, testing::ValuesIn(kMissingCases),
                         tarnek_test::named_by(&MissingCase::label));

TEST_F(ComponentSetLoaderTest, QuotesAFolderWithQuoteAndBackslashInTheScanHeader)
{
    const fs::path folder = m_folder / "a\"b\\c";
    fs::create_directories(folder);
    scan(folder);
    // With no set files, the header is followed directly by the closing blank line.
    EXPECT_EQ(out, "\nLoading Component sets at:\n\"" + m_folder.string() + "/a\\\"b\\\\c\"\n\n");
}

TEST_F(ComponentSetLoaderTest, LoadsOnlyTopLevelEntriesEndingInLowerCaseXmlInNameOrder)
{
    // Written in an order unlike the name order.
    write("b.xml", set_file(item("B")));
    // Only entries ending in lowercase ".xml" at the top level are read. Upper case, a further
    // suffix, no suffix and files in sub-folders are all skipped, and the rest are read sorted by
    // name.
    write("sets.XML", set_file(item("Upper")));
    write("sets.xml.bak", set_file(item("Backup")));
    write("noextension", set_file(item("Bare")));
    write("test/inner.xml", set_file(item("Inner")));
    write("more/deeper.xml", set_file(item("Deeper")));
    write("a.xml", set_file(item("A")));
    write("s\xc3\xa4tze.xml", set_file(item("Umlaut")));

    scan(m_folder);

    EXPECT_EQ(errors, "");
    EXPECT_EQ(out, scan_header() + kLoaded + "a.xml\n" + kLoaded + "b.xml\n" + kLoaded + "s\xc3\xa4tze.xml\n\n");
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"A", "B", "Umlaut"}));
    EXPECT_EQ(loader.getItemSetFiles().at("A"), (m_folder / "a.xml").string());
    EXPECT_EQ(loader.getItemSetFiles().at("Umlaut"), (m_folder / "s\xc3\xa4tze.xml").string());
    // Scanning fills names and set files but leaves the item-folder table empty.
    EXPECT_TRUE(loader.getItemFolders().empty());
}

TEST_F(ComponentSetLoaderTest, FolderNamedLikeASetFileIsReportedAndTheScanGoesOn)
{
    // A folder named like a set file fails to open, is reported, and the remaining files are still
    // read.
    fs::create_directories(m_folder / "more.xml");
    write("z.xml", set_file(item("Z")));
    scan(m_folder);
    EXPECT_EQ(errors, "Cannot read file " + (m_folder / "more.xml").string() + ": Failed to open file\n");
    EXPECT_EQ(out, scan_header() + kLoaded + "z.xml\n\n");
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Z"}));
}

TEST_F(ComponentSetLoaderTest, PipeNamedLikeASetFileIsNotOpened)
{
    // Opening a pipe for reading would wait for a writer forever.
    const fs::path pipe = m_folder / "pipe.xml";
    // The expected error shows the pipe is reported without being opened, so the scan cannot block
    // waiting for a writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    scan(m_folder);
    EXPECT_EQ(errors, "Cannot read file " + pipe.string() + ": Failed to open file\n");
}

TEST_F(ComponentSetLoaderTest, FirstFileInNameOrderKeepsADuplicatedName)
{
    // "b.xml" is written first, so a listing in creation order would differ.
    write("b.xml", set_file(item("7400") + item("7402")));
    // a.xml sorts first, so "7400" maps to it although b.xml was written earlier; "7402" still
    // comes from b.xml.
    write("a.xml", set_file(item("7400")));
    scan(m_folder);
    EXPECT_EQ(loader.getItemSetFiles().at("7400"), (m_folder / "a.xml").string());
    EXPECT_EQ(loader.getItemSetFiles().at("7402"), (m_folder / "b.xml").string());
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"7400", "7402"}));
    // The second file is still reported as loaded.
    EXPECT_EQ(out, scan_header() + kLoaded + "a.xml\n" + kLoaded + "b.xml\n\n");
}

TEST_F(ComponentSetLoaderTest, ReadsEveryItemSetAndKeepsTheFirstOfARepeatedName)
{
    const std::string file = write("sets.xml",
                                   "<itemlib>\n"
                                   "  <itemset category=\"Logic/Gates\" icon=\"i.png\" type=\"t\" folder=\"f\">\n"
                                   "    <item name=\"Adder\"/>\n"
                                   "    <item name=\"Mux\"/>\n"
                                   "    <item name=\"Adder\"/>\n"
                                   "  </itemset>\n"
                                   "  <itemset category=\"Boards\">\n"
                                   "    <item name=\"Board\" folder=\"boards\"/>\n"
                                   "    <item name=\"Mux\"/>\n"
                                   "  </itemset>\n"
                                   "</itemlib>\n");
    // Within one file the first listing of a name wins across itemsets. Names keep first-seen
    // order, giving three entries, and an item's folder attribute does not fill the folder table.
    read(file);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(out, kLoaded + "sets.xml\n");
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Adder", "Mux", "Board"}));
    EXPECT_EQ(loader.getItemSetFiles().size(), 3u);
    EXPECT_TRUE(loader.getItemFolders().empty());
}

TEST_F(ComponentSetLoaderTest, RecordsTheFileTextExactlyAsGiven)
{
    write("sets.xml", set_file(item("Adder")));
    // The path is recorded with its "/./" exactly as given, while the progress line shows only the
    // file name.
    const std::string given = m_folder.string() + "/./sets.xml";
    read(given);
    EXPECT_EQ(loader.getItemSetFiles().at("Adder"), given);
    EXPECT_EQ(out, kLoaded + "sets.xml\n");
}

TEST_F(ComponentSetLoaderTest, IgnoresElementsOtherThanItemSetsAndTheirItems)
{
    const std::string file = write("sets.xml",
                                   "<itemlib>\n"
                                   "  <item name=\"TopItem\"/>\n"
                                   "  <other><item name=\"OtherItem\"/></other>\n"
                                   "  <ItemSet category=\"c\"><item name=\"WrongCase\"/></ItemSet>\n"
                                   "  <itemset category=\"c\">\n"
                                   "    <Item name=\"UpperItem\"/>\n"
                                   "    <group><item name=\"Nested\"/></group>\n"
                                   "    <item Name=\"UpperAttribute\"/>\n"
                                   "    <item name=\"Kept\"/>\n"
                                   "  </itemset>\n"
                                   "</itemlib>\n");
    read(file);
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Kept"}));
    // The item whose attribute is spelled "Name" has no name.
    EXPECT_EQ(errors, "Error in file " + file + " line 8: item without \"name\" ignored\n");
}

TEST_F(ComponentSetLoaderTest, ItemSetWithoutCategoryIsReportedButItsItemsCount)
{
    const std::string file = write("sets.xml",
                                   "<itemlib>\n"
                                   "  <itemset folder=\"f\">\n"
                                   "    <item name=\"Adder\"/>\n"
                                   "  </itemset>\n"
                                   "</itemlib>\n");
    read(file);
    EXPECT_EQ(errors, "Error in file " + file + " line 2: itemset without \"category\"\n");
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Adder"}));
    EXPECT_EQ(out, kLoaded + "sets.xml\n");
}

struct BadFileCase
{
    const char* label;
    const char* content;
    const char* errorPrefix;  // followed by the file path
    bool exactReaderText;     // the reader's description is checked too
    const char* readerText;
};

// Only the empty file and the wrong roots have fully known messages. For the truncated and non-XML
// files only the prefix and the single line are checked.
const BadFileCase kBadFiles[] = {
    {"empty", "", "Cannot read file ", true, ": Error document empty.\n"},
    {"truncated", "<itemlib><itemset category=\"c\"><item name=\"A\"", "Cannot read file ", false, ""},
    {"not_xml", "7400 7402\n", "Cannot read file ", false, ""},
    {"wrong_case_root", "<itemLib><itemset category=\"c\"><item name=\"A\"/></itemset></itemLib>",
     "Error parsing file (itemlib): ", true, "\n"},
    {"other_root", "<library><itemset category=\"c\"><item name=\"A\"/></itemset></library>",
     "Error parsing file (itemlib): ", true, "\n"},
};

std::ostream& operator<<(std::ostream& out, const BadFileCase& c)
{
    return out << c.label;
}

class BadSetFileTest : public ComponentSetLoaderTest, public testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadSetFileTest, IsReportedContributesNothingAndTheScanGoesOn)
{
    const BadFileCase& c = GetParam();
    const std::string bad = write("a.xml", c.content);
    write("b.xml", set_file(item("Good")));
    scan(m_folder);

    const std::string expected = c.errorPrefix + bad;
    if (c.exactReaderText) {
        EXPECT_EQ(errors, expected + c.readerText);
    } else {
        // rfind from position 0 tests for the prefix. A lone newline at the last position means
        // the report is exactly one line.
        EXPECT_EQ(errors.rfind(expected + ": ", 0), 0u) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    }
    // The bad file gets no "Loaded" line, while the good file after it still does.
    EXPECT_EQ(out, scan_header() + kLoaded + "b.xml\n\n");
    EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Good"}));
}

INSTANTIATE_TEST_SUITE_P(Files, BadSetFileTest, testing::ValuesIn(kBadFiles),
                         tarnek_test::named_by(&BadFileCase::label));

class NestedSetFileTest : public ComponentSetLoaderTest, public testing::WithParamInterface<nested_xml::Depth>
{
};

// Elements below an item nest the file to the depth of the case.
TEST_P(NestedSetFileTest, IsReadToTheLimitAndRefusedBeyondIt)
{
    const nested_xml::Depth& depth = GetParam();
    // The root, itemset and item already make three levels, so the nested part adds the rest up to
    // the case's depth.
    const std::string file =
        write("deep.xml", "<itemlib><itemset category=\"c\"><item name=\"Deep\">"
                              + nested_xml::nested("x", depth.levels - 3) + "</item></itemset></itemlib>");
    read(file);
    if (depth.read) {
        EXPECT_EQ(errors, "");
        EXPECT_EQ(loader.getItemNames(), (std::vector<std::string>{"Deep"}));
    } else {
        // Past the limit the whole file is refused: an error, no progress line, and no items.
        EXPECT_EQ(errors, "Cannot read file " + file + ": Error parsing Element.\n");
        EXPECT_EQ(out, "");
        EXPECT_TRUE(loader.getItemNames().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedSetFileTest, testing::ValuesIn(nested_xml::kDepths), nested_xml::depth_name);

TEST_F(ComponentSetLoaderTest, ValidRootWithoutItemsIsAnEmptySet)
{
    // The same file is rewritten for each content, and each read replaces the captured text.
    for (const char* content : {"<itemlib/>", "<itemlib><itemset category=\"c\"/></itemlib>",
                                "<?xml version=\"1.0\"?><!-- none yet --><itemlib>\n</itemlib>"}) {
        const std::string file = write("empty.xml", content);
        read(file);
        EXPECT_EQ(errors, "") << content;
        EXPECT_EQ(out, kLoaded + "empty.xml\n") << content;
        EXPECT_TRUE(loader.getItemNames().empty()) << content;
    }
}

using Status = ComponentSetLoader::ItemFolder::Status;

// The set file read at first lists "7400" in its set's folder and "Adder"
// with a folder of its own.
const char kListedSets[] =
    "<itemlib>\n"
    "  <itemset category=\"Logic\" folder=\"logic\">\n"
    "    <item name=\"7400\"/>\n"
    "    <item name=\"Adder\" folder=\"arith\"/>\n"
    "  </itemset>\n"
    "</itemlib>\n";

struct ItemFolderCase
{
    const char* label;
    const char* name;
    const char* setFileNow;  // what the set file holds by the look-up; null: as read
    Status status;
    const char* folder;
    const char* readerError;  // the reader's description, when it reports the file; null: nothing reported
};

// An item's own folder wins over its set's folder. An unknown name gives NotListed. After
// rewriting, a file without the item gives Gone and an empty file gives Unreadable, the only case
// that prints an error.
const ItemFolderCase kItemFolderCases[] = {
    {"in_its_sets_folder", "7400", nullptr, Status::Found, "logic", nullptr},
    {"own_folder_wins_over_the_sets", "Adder", nullptr, Status::Found, "arith", nullptr},
    {"not_listed", "7402", nullptr, Status::NotListed, "", nullptr},
    {"no_longer_listed", "Adder", "<itemlib><itemset category=\"Logic\"><item name=\"7400\"/></itemset></itemlib>",
     Status::Gone, "", nullptr},
    {"unreadable_set_file", "7400", "", Status::Unreadable, "", "Error document empty."},
};

// Lets gtest show each case by label and item name.
void PrintTo(const ItemFolderCase& c, std::ostream* out)
{
    *out << c.label << " (" << c.name << ")";
}

class ItemFolderTest : public ComponentSetLoaderTest, public testing::WithParamInterface<ItemFolderCase>
{
};

TEST_P(ItemFolderTest, ComesFromTheSetFileThatListedTheItem)
{
    const ItemFolderCase& c = GetParam();
    const std::string file = write("sets.xml", kListedSets);
    // The file is read first and only then rewritten, so the Gone and Unreadable cases show that
    // the look-up reads the set file again.
    read(file);
    if (c.setFileNow)
        write("sets.xml", c.setFileNow);

    StderrCapture errorCapture;
    // "Lookup" is the context that starts the look-up's error message.
    const ComponentSetLoader::ItemFolder found = loader.findItemFolder(c.name, "Lookup");
    const std::string lookupErrors = errorCapture.text();

    EXPECT_EQ(found.status, c.status);
    EXPECT_EQ(found.folder, c.folder);
    const std::string reported =
        c.readerError ? "Lookup: Cannot read file:\n" + file + "\nError: " + c.readerError + "\n" : "";
    EXPECT_EQ(lookupErrors, reported);
}

INSTANTIATE_TEST_SUITE_P(Lookups, ItemFolderTest, testing::ValuesIn(kItemFolderCases),
                         tarnek_test::named_by(&ItemFolderCase::label));

TEST_F(ComponentSetLoaderTest, OurOwnDataFolderLoadsWithoutErrors)
{
    // Scans the project's own data folder, named by a build-time macro, and expects no errors and
    // at least one loaded file.
    scan(TARNEK_SOURCE_DATA_DIR);
    EXPECT_EQ(errors, "");
    EXPECT_NE(out.find(kLoaded), std::string::npos) << out;
}

}  // namespace
