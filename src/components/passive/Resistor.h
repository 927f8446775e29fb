#pragma once

#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// The fixed linear resistor: the component and its one element in one
// object. The element stamps straight onto the nodes of the two pins.
//
// "Resistance" changes during a run are re-stamped at once with the run
// paused around them (eResistor::setResSafe).
class Resistor : public Comp2Pin, public eResistor
{
public:
    Resistor(std::string type, std::string id);
    ~Resistor() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();
};
