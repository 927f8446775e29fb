#pragma once

#include <string>

#include "components/subcircuits/ShieldSubc.h"

// A subcircuit of a "Module" package: a shield with a "Z_Value" that takes
// any number and always reads 0. Detached, it renames its pin tunnels back
// as well.
class ModuleSubc : public ShieldSubc
{
public:
    ModuleSubc(std::string type, std::string id);
    ~ModuleSubc() override;

    // The pin tunnels, then the file tunnels, renamed "<own id>-<name>".
    void detachFromBoard() override;

    double getZValue() const { return 0; }
    void setZValue(double) {}
};
