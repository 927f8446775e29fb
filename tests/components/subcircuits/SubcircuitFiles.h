#pragma once

// Package, subcircuit and component-set files written by the tests into a
// temporary folder, and a circuit read "from a file" in that folder, so the
// "data" folder beside it is one of its data folders (the other is the
// application's, beside the test program). Nothing here ships in data/.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/PackageFiles.h"
#include "common/StreamCapture.h"
#include "components/common/PartCircuit.h"
#include "components/subcircuits/PackageConsole.h"
#include "framework/ComponentSetLoader.h"

namespace subc_test {

namespace fs = std::filesystem;

// A folder of the test's own under the system's temporary folder (its name
// holds no "."), removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        static int count = 0;
        m_path =
            fs::temp_directory_path() / ("tarnek-subc-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

using namespace package_files;

// A circuit read "from" <folder>/circuit.simu: its data folder is
// <folder>/data.
class FileCircuit
{
public:
    FileCircuit() : m_circuit("") { circuit()->setFilePath((m_folder.path() / "circuit.simu").u8string()); }

    Circuit* circuit() const { return m_circuit.circuit(); }
    part_test::PartCircuit& part() { return m_circuit; }
    const fs::path& folder() const { return m_folder.path(); }
    fs::path data() const { return m_folder.path() / "data"; }

    // Adds the set file (written into the data folder) to the circuit's
    // component sets.
    void addSets(const std::string& itemSets, const std::string& name = "sets.xml")
    {
        const fs::path file = write_file(data() / name, set_file(itemSets));
        StdoutCapture out;
        current_set_loader->loadSetFile(file.u8string());
    }

    // Loads more items into the circuit; what went to standard error.
    std::string load(const std::string& items)
    {
        StdoutCapture out;
        StderrCapture err;
        circuit()->parseCircuitText(items);
        return err.text();
    }

    template <class T = Component>
    T* get(const std::string& id) const
    {
        return m_circuit.get<T>(id);
    }

private:
    TempFolder m_folder;
    part_test::PartCircuit m_circuit;
};

// Answers the package editor's prompts with the given lines, then as at the
// end of input; the engine's silent console again afterwards.
class ConsoleScript
{
public:
    explicit ConsoleScript(std::vector<std::string> lines) : m_lines(std::move(lines))
    {
        package_console::set_line_source([this]() -> std::optional<std::string> {
            if (m_next >= m_lines.size())
                return std::nullopt;
            return m_lines[m_next++];
        });
    }
    ~ConsoleScript() { package_console::set_line_source({}); }
    ConsoleScript(const ConsoleScript&) = delete;
    ConsoleScript& operator=(const ConsoleScript&) = delete;

    std::size_t used() const { return m_next; }

private:
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
};

}  // namespace subc_test
