#pragma once

#include <string>

#include "framework/Component.h"
#include "framework/Linkable.h"

// Base of the plain components that drive others (diodes, DC and stepper
// motors): a Component with a Linkable part and the "Links" property, in a
// group "Main".
class LinkedComponent : public Component, public Linkable
{
public:
    LinkedComponent(std::string type, std::string id);
};
