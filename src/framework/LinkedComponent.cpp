#include "framework/LinkedComponent.h"

#include "properties/propertyAdapters.h"

LinkedComponent::LinkedComponent(std::string type, std::string id) : Component(std::move(type), std::move(id))
{
    linker = true;
    propGroup group{"Main",
                    {new stringProp<LinkedComponent>("Links", "Links", "", this, &Linkable::getLinks,
                                                     &Linkable::setLinks, 0, "enum")},
                    1};
    addPropGroup(group, true);
}
