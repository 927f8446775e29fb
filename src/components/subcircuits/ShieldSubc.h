#pragma once

#include <string>

#include "components/subcircuits/BoardSubc.h"

// A subcircuit of a "Shield" package. Its "BoardId" (hidden) names the
// board it sits on; after a circuit text is loaded, connectBoard finds that
// board and renames the shield's file tunnels into the board's name space
// ("<board id>-<name>"); the pin tunnels keep their names. Only a board
// (BoardSubc or a kind of it) other than the shield itself takes it;
// otherwise it stays unattached with its own names. An attached shield is
// not removed on its own: its board's removal takes it along.
class ShieldSubc : public BoardSubc
{
public:
    ShieldSubc(std::string type, std::string id);
    ~ShieldSubc() override;

    // Nothing while attached; otherwise a subcircuit's removal.
    void remove() override;
    // Finds the board named by the board id and attaches to it.
    void connectBoard() override;

    // The file tunnels renamed "<board id>-<name>".
    virtual void attachToBoard();
    // The file tunnels renamed back "<own id>-<name>".
    virtual void detachFromBoard();

    // Joins the board (the board id becomes its id) or, with none, leaves
    // the present one (the board id becomes empty). Renames nothing.
    void setBoard(BoardSubc* board);
    BoardSubc* getBoard() const { return m_board; }
    std::string getBoardId() const { return m_boardId; }
    // "BoardId": stores the text only.
    void setBoardId(std::string id) { m_boardId = std::move(id); }

    // The board is being destroyed.
    void boardDestroyed(const BoardSubc* board);

protected:
    void renameFileTunnels(const std::string& space);

private:
    BoardSubc* m_board = nullptr;
    std::string m_boardId;
};
