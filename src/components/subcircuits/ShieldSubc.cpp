/*
 * Keeps a shield subcircuit tied to one board at most. connectBoard looks up the stored board id
 * among the circuit's components, renames the file tunnels into that board's name space, and joins
 * the board's shield list through setBoard. Board and shield point at each other, so the
 * destructor takes the shield off the board's list, and boardDestroyed clears the pointer when the
 * board goes first.
 */
#include "components/subcircuits/ShieldSubc.h"

#include "components/electromechanical/Tunnel.h"
#include "framework/Circuit.h"
#include "properties/propertyAdapters.h"

ShieldSubc::ShieldSubc(std::string type, std::string id) : BoardSubc(std::move(type), std::move(id))
{
    m_subcType = SubcircuitItem::kShield;
    // The hidden "BoardId" text is what connectBoard looks up later.
    addPropGroup({"Hidden",
                  {new stringProp<ShieldSubc>("BoardId", "", "", this, &ShieldSubc::getBoardId, &ShieldSubc::setBoardId,
                                              0, "string")},
                  1},
                 true);
}

ShieldSubc::~ShieldSubc()
{
    if (m_board)
        m_board->dropShield(this);
}

void ShieldSubc::boardDestroyed(const BoardSubc* board)
{
    if (m_board == board)
        m_board = nullptr;
}

void ShieldSubc::remove()
{
    if (m_board)
        return;
    SubCircuit::remove();
}

void ShieldSubc::renameFileTunnels(const std::string& space)
{
    for (Tunnel* tunnel : m_innerTunnels)
        tunnel->setName(space + "-" + tunnel->getUid());
}

void ShieldSubc::attachToBoard()
{
    renameFileTunnels(m_boardId);
}

void ShieldSubc::detachFromBoard()
{
    renameFileTunnels(Component::getId());
}

void ShieldSubc::setBoard(BoardSubc* board)
{
    // A shield is on one board's list at most.
    if (m_board && m_board != board)
        m_board->dropShield(this);
    if (board) {
        // The qualified call takes Component's own id, with no board override in between.
        m_boardId = board->Component::getId();
        board->addShield(this);
    } else {
        m_boardId.clear();
    }
    m_board = board;
}

void ShieldSubc::connectBoard()
{
    if (m_board) {
        // Any earlier attachment is dropped first, so calling this twice never leaves the shield
        // on two lists.
        m_board->dropShield(this);
        m_board = nullptr;
    }
    Circuit* circuit = getCircuit();
    if (m_boardId.empty() || !circuit)
        return;
    // Nothing in the engine fills the translation map; a saved id is used
    // as it stands.
    const auto& translation = circuit->getBoardIdMap();
    auto translated = translation.find(m_boardId);
    if (translated != translation.end() && !translated->second.empty())
        m_boardId = translated->second;

    Component* found = circuit->getComponent(m_boardId);
    if (!found || found->getItemType() != "Subcircuit")
        return;
    // Only a board has a list of shields to join.
    auto* board = dynamic_cast<BoardSubc*>(found);
    if (!board || board == this)
        return;
    // m_board already equals board when setBoard runs, so its dropShield branch is skipped and
    // only the id copy and list join happen.
    m_board = board;
    attachToBoard();
    setBoard(board);
}
