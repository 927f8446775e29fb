// What subcircuits read during one circuit load: each file once, however
// many instances name it, and again by the next load, which finds what
// changed in between; a file that cannot be read is reported by every
// instance that asks for it.

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "SubcircuitFiles.h"
#include "common/TestNames.h"
#include "components/subcircuits/SubCircuit.h"
#include "properties/comProperty.h"
#include "utils/utils.h"

namespace {

using namespace subc_test;

std::string subcircuit(const std::string& id)
{
    return part_test::item("Subcircuit", id);
}

// How often watched files are opened, by file name, as the kernel's file
// watches report it (a look at a file's status is no opening).
class OpenCounter
{
public:
    OpenCounter() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool watch(const fs::path& file)
    {
        const int watch = ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
        if (watch < 0)
            return false;
        m_names[watch] = file.filename().string();
        return true;
    }

    // The openings since the last call.
    std::map<std::string, int> opens()
    {
        std::map<std::string, int> counts;
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
            if (length <= 0)
                return counts;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                ++counts[m_names[event->wd]];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    std::map<int, std::string> m_names;
};

using Opens = std::map<std::string, int>;

double main_resistance(const FileCircuit& c, const std::string& id)
{
    return c.get<SubCircuit>(id)->getMainComp("R2")->getProperty("Resistance")->getValue();
}

TEST(SubcircuitLoadCache, EveryFileIsReadOnceALoadAndAgainByTheNextLoad)
{
    FileCircuit c;
    const fs::path folder = c.data() / "subs";
    write_subcircuit(folder, "Divider", divider_package(), subcircuit_file(divider_items()));
    c.addSets(item_set("subs", {"Divider"}));
    OpenCounter counter;
    for (const char* file : {"Divider.package", "Divider.sim1"})
        ASSERT_TRUE(counter.watch(folder / "Divider" / file)) << file;
    ASSERT_TRUE(counter.watch(c.data() / "sets.xml"));
    counter.opens();

    EXPECT_EQ(c.load(subcircuit("Divider-1") + subcircuit("Divider-2") + subcircuit("Divider-3")), "");
    EXPECT_EQ(counter.opens(), (Opens{{"Divider.package", 1}, {"Divider.sim1", 1}, {"sets.xml", 1}}));
    for (const char* id : {"Divider-1", "Divider-2", "Divider-3"}) {
        ASSERT_NE(c.get<SubCircuit>(id), nullptr) << id;
        EXPECT_EQ(c.get<SubCircuit>(id)->getName(), "divider");
        EXPECT_DOUBLE_EQ(main_resistance(c, id), 1000) << id;
    }

    // Changed between two loads: the next load reads what is there now.
    write_subcircuit(folder, "Divider", replace_all(divider_package(), "\"Divider\"", "\"Halver\""),
                     subcircuit_file(replace_all(divider_items(), "\"1000\" mainComp", "\"2000\" mainComp")));
    counter.opens();
    EXPECT_EQ(c.load(subcircuit("Divider-4") + subcircuit("Divider-5")), "");
    EXPECT_EQ(counter.opens(), (Opens{{"Divider.package", 1}, {"Divider.sim1", 1}, {"sets.xml", 1}}));
    EXPECT_EQ(c.get<SubCircuit>("Divider-5")->getName(), "halver");
    EXPECT_DOUBLE_EQ(main_resistance(c, "Divider-5"), 2000);
    EXPECT_DOUBLE_EQ(main_resistance(c, "Divider-1"), 1000);

    // Outside a load (a drawing read again for the host) the file is read
    // as it is.
    write_file(folder / "Divider" / "Divider.package", replace_all(divider_package(), "\"Divider\"", "\"Third\""));
    counter.opens();
    c.get<SubCircuit>("Divider-5")->initChip();
    EXPECT_EQ(counter.opens(), (Opens{{"Divider.package", 1}}));
    EXPECT_EQ(c.get<SubCircuit>("Divider-5")->getName(), "third");
}

// A file of the subcircuit "Bad" that cannot be read, made so after the
// component sets were read.
struct UnreadableCase
{
    const char* name;
    void (*spoil)(const fs::path& data);
    // A line that the file gives, written where the test reads it.
    const char* line;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnreadableCase kUnreadable[] = {
    {"SetFile", [](const fs::path& data) { write_file(data / "sets.xml", "<itemlib"); },
     "SubCircuit::construct: Cannot read file:\n"},
    {"PackageFile", [](const fs::path& data) { write_file(data / "subs" / "Bad" / "Bad.package", "<packageB"); },
     "Chip::initChip: Cannot read file:\n"},
    // A link to a file that is not there: it lies in the data folder, and
    // opening it fails.
    {"SubcircuitFile",
     [](const fs::path& data) {
         fs::remove(data / "subs" / "Bad" / "Bad.sim1");
         fs::create_symlink(data / "subs" / "Bad" / "Missing.sim1", data / "subs" / "Bad" / "Bad.sim1");
     },
     "SubCircuit::loadSubCircuit: Unable to open file "},
};

class UnreadableFileTest : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P(UnreadableFileTest, IsReportedByEveryInstanceThatAsksForIt)
{
    FileCircuit c;
    write_subcircuit(c.data() / "subs", "Bad", divider_package(), subcircuit_file(divider_items()));
    c.addSets(item_set("subs", {"Bad"}));
    GetParam().spoil(c.data());

    // What one instance reports, alone in its load, each one reports again.
    const std::string alone = c.load(subcircuit("Bad-1"));
    ASSERT_NE(alone.find(GetParam().line), std::string::npos) << alone;
    EXPECT_EQ(c.load(subcircuit("Bad-2") + subcircuit("Bad-3")),
              replace_all(alone, "Bad-1", "Bad-2") + replace_all(alone, "Bad-1", "Bad-3"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest, ::testing::ValuesIn(kUnreadable),
                         tarnek_test::named_by(&UnreadableCase::name));

}  // namespace
