/*
 * Unit tests for the string, number and file helpers in utils and xmlFile. The pure helpers are
 * checked against tables of inputs and expected outputs. Tests that need files use the TempFolder
 * fixture, which gives each test its own directory and captures stderr to check the exact
 * diagnostics. XML reading is checked in two ways: against what the XML library itself makes of
 * the same bytes, and against a nesting limit of 256 elements, including markup that must not
 * count as an element.
 */
#include "utils/utils.h"
#include "utils/xmlFile.h"

#include "common/NestedXml.h"
#include "common/StreamCapture.h"
#include "common/TestNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Runs of separators and separators at either end yield no empty pieces, so a lone "," and "" both
// give an empty list.
TEST(SplitString, DropsEmptyPieces)
{
    struct Case
    {
        std::string text;
        char sep;
        Pieces pieces;
    } const cases[] = {
        {"a b  c", ' ', {"a", "b", "c"}}, {" a", ' ', {"a"}},    {"a,", ',', {"a"}}, {",", ',', {}}, {"", ',', {}},
        {"Pin-1", '-', {"Pin", "1"}},     {"abc", ',', {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_string(c.text, c.sep), c.pieces) << "'" << c.text << "'";
}

TEST(ReplaceAll, Cases)
{
    EXPECT_EQ(replace_all("Pin-1 Pin-2", "Pin-", "Pin_"), "Pin_1 Pin_2");
    // Searching resumes after the inserted text, so replacing "a" with "aa" in "aa" stops at
    // "aaaa" instead of growing without end; an empty pattern leaves the text unchanged.
    EXPECT_EQ(replace_all("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(replace_all("abc", "x", "y"), "abc");
    EXPECT_EQ(replace_all("abc", "", "y"), "abc");
}

// Only the first match goes: "abcabc" without the first "bc" is "aabc"; a pattern longer than the
// text changes nothing.
TEST(RemoveSubstring, FirstOccurrenceOnly)
{
    EXPECT_EQ(remove_substring("abcabc", "bc"), "aabc");
    EXPECT_EQ(remove_substring("abcabc", ""), "abcabc");
    EXPECT_EQ(remove_substring("ab", "abc"), "ab");
    EXPECT_EQ(remove_substring("ab", "x"), "ab");
    EXPECT_EQ(remove_substring("74HC00subc", "subc"), "74HC00");
}

// Only A to Z are lowered; the multi-byte "Ä" passes through untouched.
TEST(ToLower, OnlyAsciiCapitals)
{
    EXPECT_EQ(to_lower("AbC-Ä"), "abc-Ä");
    EXPECT_EQ(to_lower("V(OUT)"), "v(out)");
}

// quote_text wraps the text without escaping inner quotes; unquote_text strips one pair only when
// the text is at least two characters long and starts and ends with a quote, so a lone "\"" and
// "\"ab" are kept as they are.
TEST(Quoting, Cases)
{
    EXPECT_EQ(quote_text("a\"b"), "\"a\"b\"");
    struct Case
    {
        std::string text, unquoted;
    } const cases[] = {{"\"", "\""}, {"\"\"", ""}, {"\"ab", "\"ab"}, {"\"ab\"", "ab"}, {"\"\"ab\"\"", "\"ab\""},
                       {"ab", "ab"}};
    for (const Case& c : cases)
        EXPECT_EQ(unquote_text(c.text), c.unquoted) << c.text;
}

TEST(TrimSpaces, SpacesOnlyAndNoCopy)
{
    const std::string text = "  a b  ";
    const std::string_view trimmed = trim_spaces(text);
    EXPECT_EQ(trimmed, "a b");
    // The result must point into the caller's string, two characters in, which shows it is a view
    // and not a copy.
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    // By default only spaces are trimmed; tabs are removed only when the second argument lists
    // them.
    EXPECT_EQ(trim_spaces("\ta \t"), "\ta \t");
    EXPECT_EQ(trim_spaces("   "), "");
    EXPECT_EQ(trim_spaces(""), "");
    EXPECT_EQ(trim_spaces("\ta \t", " \t"), "a");
    EXPECT_EQ(trim_spaces(" \t ", " \t"), "");
}

TEST(StartsAndEndsWith, Cases)
{
    struct Case
    {
        const char* text;
        const char* piece;
        bool starts;
        bool ends;
    };
    // An empty piece both starts and ends every text, the empty text included.
    const Case cases[] = {{"<item id", "<item", true, false},
                          {"a.package", ".package", false, true},
                          {"ab", "ab", true, true},
                          {"a", "ab", false, false},
                          {"", "", true, true},
                          {"abc", "", true, true},
                          {"abc", "b", false, false},
                          {"ab_LS.package", "_LS.package", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(starts_with(c.text, c.piece), c.starts) << c.text << " / " << c.piece;
        EXPECT_EQ(ends_with(c.text, c.piece), c.ends) << c.text << " / " << c.piece;
    }
}

TEST(HexAndBaseDigits, Cases)
{
    EXPECT_EQ(to_hex_string(0), "00");
    EXPECT_EQ(to_hex_string(10), "0A");
    EXPECT_EQ(to_hex_string(255), "FF");
    EXPECT_EQ(to_hex_string(4096), "1000");
    // -1 comes out as eight F digits, the 32-bit two's-complement pattern; the other values are
    // padded to an even number of digits, e.g. 10 becomes "0A".
    EXPECT_EQ(to_hex_string(-1), "FFFFFFFF");
    EXPECT_EQ(to_hex_digits(0), "0");
    EXPECT_EQ(to_hex_digits(4096), "1000");
    EXPECT_EQ(to_hex_digits(171), "AB");
    // Fixed width, keeping only the lowest digits: 300 at width 2 in base 10 keeps "00"; a width
    // of zero or below, or base 0, gives "".
    EXPECT_EQ(to_base_digits(5, 2, 4), "0101");
    EXPECT_EQ(to_base_digits(255, 16, 4), "00FF");
    EXPECT_EQ(to_base_digits(300, 10, 2), "00");
    EXPECT_EQ(to_base_digits(7, 10, 0), "");
    EXPECT_EQ(to_base_digits(7, 10, -3), "");
    EXPECT_EQ(to_base_digits(20, 20, 2), "10");
    EXPECT_EQ(to_base_digits(19, 20, 1), "13");  // a digit above 15 takes two characters
    EXPECT_EQ(to_base_digits(7, 0, 2), "");
}

// The unit letter scales the value (k by 1000, u by 1e-6), and the result uses six significant
// digits, so 1234567 prints as 1.23457e+06.
TEST(UnitValueToText, PlainUnits)
{
    EXPECT_EQ(unit_value_to_text(5, "k"), "5000");
    EXPECT_EQ(unit_value_to_text(4.7, "u"), "4.7e-06");
    EXPECT_EQ(unit_value_to_text(1234567, ""), "1.23457e+06");
    EXPECT_EQ(unit_value_to_text(0.5, ""), "0.5");
}

TEST(GridAndFloor, Cases)
{
    struct Case
    {
        // floor_div rounds toward minus infinity: -5/4 is -1.25 and gives -2, where C++ division
        // would give -1.
        int a, b, floor;
    } const divisions[] = {{-1, 4, -1}, {-4, 4, -1}, {-5, 4, -2}, {0, 4, 0}, {7, 4, 1}, {8, 4, 2}};
    for (const Case& c : divisions)
        EXPECT_EQ(floor_div(c.a, c.b), c.floor) << c.a << "/" << c.b;
    // Division by zero yields 0 rather than failing.
    EXPECT_EQ(floor_div(5, 0), 0);

    // Snapping goes to the nearest multiple, and halfway points go upward: 2 becomes 4, but -2
    // becomes 0; on the 8 grid, 4 becomes 8 and -4 becomes 0.
    const std::pair<int, int> grid4[] = {{1, 0}, {2, 4}, {-3, -4}, {-2, 0}, {6, 8}, {0, 0}};
    for (const auto& [a, snapped] : grid4)
        EXPECT_EQ(snap_to_grid_4(a), snapped) << a;
    const std::pair<int, int> grid8[] = {{3, 0}, {-5, -8}, {4, 8}, {-4, 0}, {12, 16}};
    for (const auto& [a, snapped] : grid8)
        EXPECT_EQ(snap_to_grid_8(a), snapped) << a;
}

// Gives each test a private directory, removed with everything in it after the test.
class TempFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A parameterised test's name holds a "/".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id and the test name keep parallel runs and separate tests out of each
        // other's files.
        m_dir = std::filesystem::temp_directory_path() / ("tarnek-utils-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Binary mode writes the bytes exactly, with no newline translation, which the CR/LF cases
    // depend on.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path m_dir;
};

using FileToString = TempFolder;

// Each CR followed by LF becomes LF; a CR on its own stays.
TEST_F(FileToString, CrLfBecomesLfAndLoneCrStays)
{
    const std::string path = write("circuit.sim1", "a\r\nb\rc\r\n\r\n");
    StderrCapture err;
    EXPECT_EQ(file_to_string(path, "Test"), "a\nb\rc\n\n");
    EXPECT_EQ(err.text(), "");
}

TEST_F(FileToString, EmptyFileIsSilent)
{
    const std::string path = write("empty.txt", "");
    StderrCapture err;
    EXPECT_EQ(file_to_string(path, "Test"), "");
    EXPECT_EQ(err.text(), "");
}

// A missing file also yields "", so only the one stderr line, prefixed with the caller's context,
// tells it apart from an empty file.
TEST_F(FileToString, MissingFileGivesOneLine)
{
    const std::string path = (m_dir / "missing.txt").string();
    StderrCapture err;
    EXPECT_EQ(file_to_string(path, "LogicFamily::getFamilies()"), "");
    EXPECT_EQ(err.text(), "LogicFamily::getFamilies(): Unable to open file " + path + "\n");
}

using LoadXmlFile = TempFolder;

TEST_F(LoadXmlFile, ReadsADocument)
{
    const std::string path = write("set.xml", "<itemlib><item name=\"x\"/></itemlib>");
    StderrCapture err;
    TiXmlDocument doc = load_xml_file(path, "Chip::initChip");
    ASSERT_FALSE(doc.Error());
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_STREQ(doc.RootElement()->Value(), "itemlib");
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("item")->Attribute("name"), "x");
    EXPECT_EQ(err.text(), "");
}

// A missing file, malformed XML and a directory all give an error document and the same three-line
// message ending with the library's error description.
TEST_F(LoadXmlFile, FailureGivesThreeLinesAndAnErrorDocument)
{
    struct Case
    {
        std::string name;
        bool create;
        std::string bytes;
    } const cases[] = {
        {"missing.package", false, ""}, {"broken.package", true, "<packageB><pin"}, {"folder.package", false, ""}};
    std::filesystem::create_directory(m_dir / "folder.package");
    for (const Case& c : cases) {
        const std::string path = c.create ? write(c.name, c.bytes) : (m_dir / c.name).string();
        StderrCapture err;
        TiXmlDocument doc = load_xml_file(path, "SubCircuit::construct");
        EXPECT_TRUE(doc.Error()) << c.name;
        EXPECT_EQ(err.text(),
                  "SubCircuit::construct: Cannot read file:\n" + path + "\nError: " + doc.ErrorDesc() + "\n");
    }
}

// What the XML library itself makes of a file: its document printed, its
// error and where it was found.
std::string library_reading(const TiXmlDocument& doc)
{
    // Packs the file name, error id, error position and printed tree into one string, so a single
    // comparison checks all of them.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return std::string(doc.Value()) + " error " + std::to_string(doc.ErrorId()) + " at "
           + std::to_string(doc.ErrorRow()) + ":" + std::to_string(doc.ErrorCol()) + "\n" + printer.Str();
}

struct FileCase
{
    const char* label;
    std::string bytes;
};

// Makes gtest show the case's label instead of its raw bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlFileAsTheLibraryReadsIt : public TempFolder, public ::testing::WithParamInterface<FileCase>
{
};

// The file is read once and checked before the library parses the bytes:
// line ends, the end of the text at a NUL byte, encodings and errors with
// their places come out as the library's own loading of the file gives
// them.
TEST_P(XmlFileAsTheLibraryReadsIt, GivesTheSameDocument)
{
    // The same file is loaded by the library directly and by read_xml_document; the return value
    // must be true exactly when the library reports no error.
    const std::string path = write("file.xml", GetParam().bytes);
    TiXmlDocument library;
    library.LoadFile(path);
    TiXmlDocument ours;
    EXPECT_EQ(read_xml_document(ours, path), !library.Error());
    EXPECT_EQ(library_reading(ours), library_reading(library));
}

// The string constructors with explicit lengths keep the embedded NUL bytes, which a plain literal
// would cut off: "<a><b/></a>" is 11 bytes, plus the NUL and "<c>", making 15.
INSTANTIATE_TEST_SUITE_P(
    Files, XmlFileAsTheLibraryReadsIt,
    ::testing::Values(FileCase{"CrLfAndLoneCr", "<a x=\"1\r\n2\">\r\n<b>t\rt</b>\r</a>\r\n"},
                      FileCase{"NulEndsTheText", std::string("<a><b/></a>\0<c>", 15)},
                      FileCase{"NulInsideAnElement", std::string("<a>\0</a>", 8)},
                      FileCase{"ByteOrderMark", "\xEF\xBB\xBF<a>\xC3\xA4</a>"},
                      FileCase{"LegacyEncoding",
                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- c --><a>\xE4</a>"},
                      FileCase{"ErrorOnALaterLine", "<a>\r\n\r\n  <b x=\"1\" x=\"2\"/></a>"}, FileCase{"Empty", ""}),
    tarnek_test::named_by(&FileCase::label));

// The text joined `times` times; a zero or negative count gives "".
std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

struct NestingCase
{
    const char* label;
    std::string document;
    bool read;
};

void PrintTo(const NestingCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlNesting : public TempFolder, public ::testing::WithParamInterface<NestingCase>
{
};

// Elements nest 256 levels deep at most. Only what the parser takes for an
// element counts: markup in comments, CDATA, declarations and attribute
// values neither opens nor closes one.
TEST_P(XmlNesting, IsReadToTheLimitAndRefusedBeyondIt)
{
    // A refused document must have no root element and must produce the parser's element error
    // under the caller's context.
    const NestingCase& c = GetParam();
    const std::string path = write("nested.xml", c.document);
    StderrCapture err;
    TiXmlDocument doc = load_xml_file(path, "Chip::initChip");
    if (c.read) {
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
        EXPECT_NE(doc.RootElement(), nullptr);
        EXPECT_EQ(err.text(), "");
    } else {
        EXPECT_TRUE(doc.Error());
        EXPECT_EQ(doc.RootElement(), nullptr);
        EXPECT_EQ(err.text(), "Chip::initChip: Cannot read file:\n" + path + "\nError: Error parsing Element.\n");
    }
}

using nested_xml::nested;

// In the repeated cases, 257 start tags carry fake end tags in attributes, comments, CDATA or
// declarations; if those fake tags closed anything, the depth would stay small and the document
// would load, so the expected refusal shows they do not. In EndTagsWithBlanksClose, depth peaks at
// 256 (r plus 255) only if "</e \n>" closes, otherwise the second run would reach 511.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlNesting,
    ::testing::Values(
        NestingCase{"ElementsToTheLimit", nested("e", 256), true},
        NestingCase{"OneElementDeeper", nested("e", 257), false},
        NestingCase{"EmptyElementAtTheLimit", nested("e", 255, "<last/>"), true},
        NestingCase{"EmptyElementOneDeeper", nested("e", 256, "<last />"), false},
        NestingCase{"SiblingsAddNoLevel", nested("e", 255, "<a/><b></b><c x='1'>text</c>"), true},
        NestingCase{"DeclarationAndDoctypeAddNoLevel",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE e>\n" + nested("e", 256), true},
        NestingCase{"MarkupInCommentsCdataAndInstructions",
                    nested("e", 256, "<!-- <a><b> --><![CDATA[<a><b>]]><?pi <a ?>"), true},
        NestingCase{"StartTagsInAttributeValues", nested("e", 255, "<last a=\"<b><c>\" b='<d>'/>"), true},
        NestingCase{"EndTagsInAttributeValuesCloseNothing",
                    repeated("<e a=\"</e></e>\" b='</e>'>", 257) + repeated("</e>", 257), false},
        NestingCase{"EndTagsInCommentsCloseNothing", repeated("<e><!-- </e></e> -->", 257) + repeated("</e>", 257),
                    false},
        NestingCase{"EndTagsInCdataCloseNothing", repeated("<e><![CDATA[</e>]]>", 257) + repeated("</e>", 257), false},
        NestingCase{"EndTagsInDeclarationsCloseNothing",
                    repeated("<e><?xml version=\"</e></e>\"?>", 257) + repeated("</e>", 257), false},
        NestingCase{"EndTagsWithBlanksClose",
                    "<r>" + repeated(repeated("<e>", 255) + repeated("</e \n>", 255), 2) + "</r>", true},
        // A broken UTF-8 character takes the bytes after it, an end tag's
        // "</" too; in a one-byte encoding it takes nothing.
        NestingCase{"BrokenUtf8CharactersHideEndTags",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + repeated("<e>\xE2</e>", 257), false},
        NestingCase{"LegacyBytesHideNothing",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + repeated("<e>\xE2</e>", 257), true}),
    tarnek_test::named_by(&NestingCase::label));

}  // namespace
