/*
 * Tests the platform helpers: where the Documents folder is found or created from HOME and
 * XDG_DOCUMENTS_DIR, the path of the running program, the process id, and raising the open-file
 * limit. A fixture saves and clears both variables and makes a scratch folder. Parameterised cases
 * then set the variables relative to that folder and compare the answer either with an expected
 * path or with no answer.
 */
#include "platform/platform.h"
#include "common/TestNames.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps HOME and XDG_DOCUMENTS_DIR as they were, and gives each test a
// scratch folder.
class DocumentsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables are cleared so each case sees only what it sets itself.
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so TearDown unsets it again instead of
            // setting it to an empty string.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::unsetenv(name);
        }
        std::string pattern = (fs::temp_directory_path() / "tarnek-platform-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the name of the
        // folder it created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path scratch_;
};

struct DocumentsCase
{
    const char* name;
    // Paths are relative to the scratch folder; nullptr leaves the variable unset.
    const char* home;
    const char* xdg;
    bool homeIsFile;       // HOME names a plain file instead of a folder
    const char* expected;  // nullptr: no Documents folder
};

void PrintTo(const DocumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocumentsFolderCases : public DocumentsFolderTest, public ::testing::WithParamInterface<DocumentsCase>
{
};

TEST_P(DocumentsFolderCases, FindsOrCreatesTheFolder)
{
    const DocumentsCase& c = GetParam();
    fs::create_directories(scratch_ / "home");
    fs::create_directories(scratch_ / "docs");
    if (c.homeIsFile)
        std::ofstream(scratch_ / "plainfile") << "x";
    if (c.home)
        ::setenv("HOME", (scratch_ / c.home).c_str(), 1);
    if (c.xdg)
        ::setenv("XDG_DOCUMENTS_DIR", (*c.xdg ? (scratch_ / c.xdg).string() : std::string()).c_str(), 1);

    const std::optional<fs::path> found = platform::documents_folder();
    if (!c.expected) {
        // The text after << is built only when the expectation fails, which is when found holds a
        // value.
        EXPECT_FALSE(found.has_value()) << *found;
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, scratch_ / c.expected);
    EXPECT_TRUE(fs::is_directory(*found));
}

// The table covers XDG winning over HOME, a missing XDG folder created only when its parent
// exists, a trailing slash dropped, and an empty XDG treated as unset. It also covers getting no
// folder when HOME is unset, is a plain file or does not exist.
INSTANTIATE_TEST_SUITE_P(
    Platform, DocumentsFolderCases,
    ::testing::Values(DocumentsCase{"HomeDocumentsCreated", "home", nullptr, false, "home/Documents"},
                      DocumentsCase{"XdgWinsOverHome", "home", "docs", false, "docs"},
                      DocumentsCase{"XdgCreatedWhenMissing", "home", "docs/mine", false, "docs/mine"},
                      DocumentsCase{"XdgTrailingSlash", nullptr, "docs/", false, "docs"},
                      DocumentsCase{"EmptyXdgMeansUnset", "home", "", false, "home/Documents"},
                      DocumentsCase{"NoHomeNoXdg", nullptr, nullptr, false, nullptr},
                      DocumentsCase{"HomeIsAFile", "plainfile", nullptr, true, nullptr},
                      DocumentsCase{"HomeDoesNotExist", "nowhere", nullptr, false, nullptr},
                      DocumentsCase{"XdgParentMissing", "home", "missing/deeper", false, nullptr}),
    tarnek_test::named_by(&DocumentsCase::name));

TEST_F(DocumentsFolderTest, RelativeXdgBecomesAbsolute)
{
    // The engine changes its working directory after asking, so the answer
    // must not depend on it.
    const fs::path before = fs::current_path();
    fs::current_path(scratch_);
    ::setenv("XDG_DOCUMENTS_DIR", "rel-docs", 1);
    const std::optional<fs::path> found = platform::documents_folder();
    // The working directory is put back before any ASSERT can return, since TearDown deletes the
    // scratch folder.
    fs::current_path(before);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->is_absolute());
    EXPECT_EQ(*found, scratch_ / "rel-docs");
}

TEST(Platform, ExecutablePathIsThisProgram)
{
    const fs::path self = platform::executable_path();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "tarnek_platform_tests");
    EXPECT_TRUE(fs::is_regular_file(self));
}

TEST(Platform, ProcessIdIsOurs)
{
    EXPECT_EQ(platform::process_id(), static_cast<unsigned long>(::getpid()));
}

TEST(Platform, OpenFileLimitIsRaisedToTheHardLimit)
{
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // The soft limit is lowered to 32 below, so a hard limit under 64 leaves too little room to
    // see a raise.
    if (original.rlim_max < 64)
        GTEST_SKIP() << "hard open-file limit below 64";
    rlimit lowered = original;
    lowered.rlim_cur = 32;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    std::string error;
    EXPECT_TRUE(platform::raise_open_file_limit(&error)) << error;
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    // Raising sets the soft limit to the hard one and leaves the hard limit as it was.
    EXPECT_EQ(now.rlim_cur, original.rlim_max);
    EXPECT_EQ(now.rlim_max, original.rlim_max);
    EXPECT_TRUE(platform::raise_open_file_limit());  // already there: nothing to do

    ::setrlimit(RLIMIT_NOFILE, &original);
}

}  // namespace
