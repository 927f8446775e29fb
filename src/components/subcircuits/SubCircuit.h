#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/subcircuits/Chip.h"
#include "framework/SubcircuitItem.h"

class ItemDescriptor;
class Linkable;
class Tunnel;

// "Subcircuit": a chip whose behaviour comes from an inner circuit read
// from a subcircuit file ("<name>.sim1", item lines as in a circuit text).
// Each connected package pin is the one pin of a private tunnel named
// "<subcircuit id>-<pin id>"; the tunnels of the file are renamed
// "<subcircuit id>-<name>", so an inner tunnel named like a pin id joins
// that package pin, and two subcircuits of one file keep their nets apart.
//
// Inner components are built through the item registry, get ids
// "<last part of the subcircuit id>_<uid>" and are not items of the
// circuit: the subcircuit owns them (with its junctions and pin tunnels),
// runs their remove hooks from its own and deletes them with itself. Those
// marked "mainComp" in the file are its main components: their properties
// go into its item text as "<mainCompProps" lines and come back from them.
//
// The package's type picks the kind (logic, board, shield, module); the
// item type stays "Subcircuit". Files are read only inside the data folder
// they were found in, once per circuit load however many subcircuits use
// them (DataFolders.h); a file being read further up, or a nesting deeper
// than 16 files, is not read again. Files that fan out (each holding many
// subcircuits of the next) are held to the circuit's budget of components
// per load: building stops once it is passed, and the top-level subcircuit
// that passed it is freed whole and left out.
//
// Threads: built and changed on the host thread while no step runs (a
// change of the drawing stops a run first).
class SubCircuit : public Chip, public SubcircuitItem
{
public:
    // Subcircuit files read inside one another at most.
    static constexpr std::size_t kMaxNesting = 16;

    SubCircuit(std::string type, std::string id);
    ~SubCircuit() override;

    // Runs the inner components' remove hooks (tunnels leave the registry)
    // and gives up the package pins.
    void remove() override;
    void setLogicSymbol(bool on) override;
    // A private tunnel for a new pin key; the existing pin on a re-read.
    Pin* addPin(const std::string& id, const std::string& type, const std::string& label, int number) override;
    Pin* updatePin(const std::string& id, const std::string& type, const std::string& label, int number) override;
    // The item line, left open for one "<mainCompProps" line per main
    // component when there are any.
    std::string toString() override;

    // The main component entered under the uid; for the empty uid the
    // first one. Throws std::out_of_range when there is none.
    Component* getMainComp(const std::string& uid) override;
    int getSubcKind() const override { return m_subcType; }
    // Only shields and modules have a board to find.
    void connectBoard() override {}

    // The pin tunnels in package order.
    std::vector<Tunnel*> getPinTunnels() const;
    // Reads the subcircuit file into inner components.
    void loadSubCircuit(const std::string& path);

    const std::vector<Component*>& getInnerComponents() const { return m_innerComponents; }
    const std::vector<Tunnel*>& getInnerTunnels() const { return m_innerTunnels; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

protected:
    // Inner components marked "mainComp", by their uid in the file.
    std::map<std::string, Component*> m_mainComponents;
    // Owned: every component built from the file, and the pin tunnels.
    std::vector<Component*> m_innerComponents;
    // The file's tunnels, in file order.
    std::vector<Tunnel*> m_innerTunnels;
    // Pin key -> its tunnel, in package order; a key given twice keeps the
    // first tunnel.
    std::vector<std::pair<std::string, Tunnel*>> m_pinTunnels;

private:
    // A plain subcircuit or the class of the package's kind.
    static std::unique_ptr<SubCircuit> makeKind(const std::string& packageType, std::string type, std::string id);
    Tunnel* findPinTunnel(const std::string& key) const;
    // One item line of the file.
    void loadItem(const std::string& line, const std::string& prefix, std::vector<Linkable*>& linkers);
};
