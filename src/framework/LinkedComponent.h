#pragma once

#include <string>

#include "framework/Component.h"
#include "framework/Linkable.h"

// Base of the plain components that drive others (diodes, DC and stepper
// motors): a Component with a Linkable part and its link property, in a
// group "Main". The class names the property ("Links" unless it says
// otherwise; diodes and motors write "Link"); a circuit text may use either
// spelling.
class LinkedComponent : public Component, public Linkable
{
public:
    LinkedComponent(std::string type, std::string id, const char* linkProperty = "Links");
};
