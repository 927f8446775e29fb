#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Component.h"

class ItemDescriptor;

// A one-pin component ("<id>-pin") that joins, without a wire, whatever is
// wired to it with whatever is wired to every other tunnel of the same
// name: while a run builds its nodes, a node reaching one tunnel is handed
// on to all tunnels of its name. Names live in one program-wide registry,
// `tunnels`, that outlives circuits.
//
// A name change stops a run first (the node layout of a running circuit
// never changes); renaming to the present name changes nothing. A tunnel
// leaves the registry through its remove hook and, in any case, when it is
// destroyed, so a tunnel that is gone is never joined into a later run.
//
// Threads: tunnels are made, named, spread and removed on the host thread
// (the node building of a start included); the step never touches them.
// The registry has no lock.
class Tunnel : public Component
{
public:
    // Name to the tunnels that bear it, in the order they joined; exact
    // byte keys; a name whose list empties is erased.
    static std::unordered_map<std::string, std::vector<Tunnel*>> tunnels;

    Tunnel(std::string type, std::string id);
    ~Tunnel() override;

    // Hands the node on to every other tunnel of the name.
    void registerEnode(eNode* node, int n) override;
    // Stops a run, leaves the registry, then the base hook.
    void remove() override;

    std::string getName() const { return m_name; }
    // "Name": rename with stopRun true.
    void setName(std::string name);
    // Undoes "&#x3C;", "&#x3D;", "&#x3E;" (then the same without ";"),
    // and moves the tunnel to the end of the new name's list (a run
    // stopped first when `stopRun`); the present name changes nothing.
    void rename(std::string name, bool stopRun);
    // Takes the tunnel out of its name's list; the name stays.
    void removeTunnel();
    // The same, only for a named tunnel.
    void removeNamed();

    bool isBus() const;
    // The bus flag of the pin, carried across its wire.
    void setIsBus(bool bus);
    std::string getUid() const { return m_uid; }
    void setUid(std::string uid) { m_uid = std::move(uid); }
    bool isInternal() const { return m_internal; }
    void setInternal(bool internal) { m_internal = internal; }

    // The node of the pin of the first tunnel of the name (none when there
    // is none).
    static eNode* getEnode(const std::string& name);
    // Empties the registry.
    static void clearTunnels();
    // What registerEnode does for each partner, for this tunnel.
    void registerPins(eNode* node, int n);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::string m_name;
    std::string m_uid;
    bool m_busy = false;
    bool m_internal = false;
};
