#pragma once

#include <string>

#include "kernel/Simulator.h"
#include "kernel/eNode.h"

// A component's private node between its inner elements, "<id>-mideNode",
// made afresh at every initialize. It joins the Simulator's node list,
// which owns it and deletes it when the next run builds its nodes; without
// a Simulator nothing would, so none is made.
inline eNode* new_mid_node(const std::string& id)
{
    return Simulator::self() ? new eNode(id + "-mideNode") : nullptr;
}
