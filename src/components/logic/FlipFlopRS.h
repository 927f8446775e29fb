#pragma once

#include <memory>
#include <string>

#include "components/logic/FlipFlopBase.h"

class ItemDescriptor;

// RS flip-flop: inputs S "<id>-in0", R "-in1", clock "-in2". Set and reset
// act on clock events only (S alone sets, R alone resets, both drive Q and
// !Q high, neither holds); with the trigger "None" every change of a watched
// node is one, as in a plain set/reset latch. Set and reset are always in
// use: it has no "UseRS".
class FlipFlopRS : public FlipFlopBase
{
public:
    FlipFlopRS(std::string type, std::string id);

    void voltChanged() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
