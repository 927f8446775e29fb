#include "components/outputs/LedSmd.h"

LedSmd::LedSmd(std::string type, std::string id, ePin* anode, ePin* cathode) : LedBase(std::move(type), std::move(id))
{
    setEpin(0, anode);
    setEpin(1, cathode);
    setNumEpins(2);  // fills only the slots left empty
}
