/*
 * Constructs a driving component with one link property, named as the subclass asks, that reads
 * and writes the Linkable's link text and also accepts the other spelling.
 */
#include "framework/LinkedComponent.h"

#include "properties/propertyAdapters.h"

LinkedComponent::LinkedComponent(std::string type, std::string id, const char* linkProperty)
    : Component(std::move(type), std::move(id))
{
    linker = true;
    propGroup group{"Main",
                    {new stringProp<LinkedComponent>(linkProperty, "Links", "", this, &Linkable::getLinks,
                                                     &Linkable::setLinks, 0, "enum")},
                    1};
    addPropGroup(group, true);
    handleOtherLinkSpelling(*this, linkProperty);
}
