/*
 * Keeps a board's list of shields free of duplicates, and on removal detaches each shield and
 * removes it from the circuit before removing the board itself.
 */
#include "components/subcircuits/BoardSubc.h"

#include <algorithm>

#include "components/subcircuits/ShieldSubc.h"
#include "framework/Circuit.h"

BoardSubc::BoardSubc(std::string type, std::string id) : SubCircuit(std::move(type), std::move(id))
{
    m_subcType = SubcircuitItem::kBoard;
}

BoardSubc::~BoardSubc()
{
    for (ShieldSubc* shield : m_shields)
        shield->boardDestroyed(this);
}

void BoardSubc::addShield(ShieldSubc* shield)
{
    if (std::find(m_shields.begin(), m_shields.end(), shield) == m_shields.end())
        m_shields.push_back(shield);
}

void BoardSubc::dropShield(ShieldSubc* shield)
{
    m_shields.erase(std::remove(m_shields.begin(), m_shields.end(), shield), m_shields.end());
}

void BoardSubc::remove()
{
    // A copy is walked, so the loop holds even if detaching or removing a shield edits m_shields.
    const std::vector<ShieldSubc*> shields = m_shields;
    Circuit* circuit = getCircuit();
    for (ShieldSubc* shield : shields) {
        shield->setBoard(nullptr);
        if (circuit)
            circuit->removeComponent(shield);
    }
    m_shields.clear();
    SubCircuit::remove();
}
