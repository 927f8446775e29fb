#include "components/electromechanical/Tunnel.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "utils/utils.h"

std::unordered_map<std::string, std::vector<Tunnel*>> Tunnel::tunnels;

Tunnel::Tunnel(std::string type, std::string id) : Component(std::move(type), id)
{
    m_pin.resize(1);
    m_pin[0] = new Pin(id + "-pin", 0, this);

    addPropGroup({"Main",
                  {new stringProp<Tunnel>("Name", "Id", "", this, &Tunnel::getName, &Tunnel::setName, 0, "string"),
                   new boolProp<Tunnel>("IsBus", "Bus", "", this, &Tunnel::isBus, &Tunnel::setIsBus, 0, "bool")},
                  2},
                 true);
    addPropGroup(
        {"Hidden", {new stringProp<Tunnel>("Uid", "", "", this, &Tunnel::getUid, &Tunnel::setUid, 0, "string")}, 3},
        true);
}

Tunnel::~Tunnel()
{
    // A tunnel that is gone (an inner tunnel, or one of a component that
    // failed half-built) must never be joined into a later run.
    removeTunnel();
}

void Tunnel::setName(std::string name)
{
    rename(std::move(name), true);
}

void Tunnel::rename(std::string name, bool stopRun)
{
    for (const char* entity : {"&#x3C;", "&#x3D;", "&#x3E;", "&#x3C", "&#x3D", "&#x3E"}) {
        const char plain = entity[4] == 'C' ? '<' : entity[4] == 'D' ? '=' : '>';
        name = replace_all(name, entity, std::string(1, plain));
    }
    if (name == m_name)
        return;
    if (stopRun)
        Simulator::stopCurrentRun();

    // Also out of the list of the empty name, where a tunnel renamed to it
    // is listed: a tunnel is only ever in the list of its present name.
    removeTunnel();
    m_name = std::move(name);
    std::vector<Tunnel*>& list = tunnels[m_name];
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Tunnel::removeTunnel()
{
    auto found = tunnels.find(m_name);
    if (found == tunnels.end())
        return;
    std::vector<Tunnel*>& list = found->second;
    const auto kept = std::remove(list.begin(), list.end(), this);
    if (kept == list.end() && !list.empty())
        return;
    list.erase(kept, list.end());
    if (list.empty())
        tunnels.erase(found);
}

void Tunnel::removeNamed()
{
    if (!m_name.empty())
        removeTunnel();
}

void Tunnel::registerEnode(eNode* node, int n)
{
    if (m_busy)
        return;
    // A name without an entry (a wired tunnel never named) has no partners;
    // the lookup adds nothing.
    auto found = tunnels.find(m_name);
    if (found == tunnels.end())
        return;
    m_busy = true;
    if (node) {
        for (Tunnel* partner : found->second) {
            if (partner != this)
                partner->registerPins(node, n);
        }
    }
    m_busy = false;
}

void Tunnel::registerPins(eNode* node, int n)
{
    if (m_busy)
        return;
    m_busy = true;
    if (node)
        m_pin[0]->registerEnode(node, n);
    m_busy = false;
}

void Tunnel::remove()
{
    Simulator::stopCurrentRun();
    removeNamed();
    Component::remove();
}

bool Tunnel::isBus() const
{
    return m_pin[0]->isBusPin();
}

void Tunnel::setIsBus(bool bus)
{
    m_pin[0]->setIsBus(bus);
}

eNode* Tunnel::getEnode(const std::string& name)
{
    auto found = tunnels.find(name);
    if (found == tunnels.end() || found->second.empty())
        return nullptr;
    return found->second.front()->m_pin[0]->getNode();
}

void Tunnel::clearTunnels()
{
    tunnels.clear();
}

ITEM_CLASS(Tunnel, "Tunnel")
