/*
 * Keeps the components a driver is linked to, along with the global linking mode. Links come from
 * the stored text through createLinks, or one at a time through linkComponent while linking. A
 * link is kept only when the component's setLinkedTo accepts it. Each linked component's
 * linkNumber shows its list position, and -1 means unnumbered. startLinking and stopLinking move
 * the mode between Linkables. forgetLinked and the destructor stop either side from pointing at an
 * object that is gone.
 */
#include "framework/Linkable.h"

#include <algorithm>
#include <iostream>

#include "framework/Component.h"
#include "properties/comProperty.h"
#include "utils/utils.h"

Linkable* current_linkable = nullptr;

Linkable::~Linkable()
{
    // A driver destroyed while in linking mode ends the mode and clears the numbers it showed.
    if (current_linkable == this) {
        current_linkable = nullptr;
        for (Component* component : m_linked)
            component->linkNumber = -1;
    }
    // Each driven component is told it has no driver, so it never calls back into a destroyed
    // Linkable.
    for (Component* component : m_linked)
        component->setLinkedTo(nullptr);
}

void Linkable::createLinks(const std::vector<Component*>& components)
{
    for (const std::string& piece : split_string(m_linkText, ',')) {
        // An exact id first, so "Led-1" never links "Led-12".
        Component* found = nullptr;
        for (Component* component : components) {
            if (component->getId() == piece) {
                found = component;
                break;
            }
        }
        if (!found) {
            for (Component* component : components) {
                // Substring fallback: the piece "Led" links the first component whose id contains
                // it, such as "Led-12", in load order.
                if (component->getId().find(piece) != std::string::npos) {
                    found = component;
                    break;
                }
            }
        }
        if (!found)
            continue;
        std::cout << "Linkable::createLinks " << piece << std::endl;
        if (found->setLinkedTo(this))
            m_linked.push_back(found);
    }
}

void Linkable::linkComponent(Component* component)
{
    if (!component) {
        current_linkable = nullptr;
        for (Component* linked : m_linked)
            linked->linkNumber = -1;
        return;
    }
    // A linked component is unlinked, and any other component is linked only if it accepts this
    // driver.
    auto found = std::find(m_linked.begin(), m_linked.end(), component);
    if (found != m_linked.end()) {
        component->setLinkedTo(nullptr);
        component->linkNumber = -1;
        // Every occurrence is removed, not only the first one found.
        m_linked.erase(std::remove(m_linked.begin(), m_linked.end(), component), m_linked.end());
    } else if (component->setLinkedTo(this)) {
        m_linked.push_back(component);
    }
    // Renumbering keeps the numbers at 0..n-1 in list order. For example, after unlinking the
    // second of three, the third becomes 1.
    numberLinks();
}

std::string Linkable::getLinks()
{
    std::string links;
    for (Component* component : m_linked)
        links += component->getId() + ",";
    return links;
}

Component* Linkable::getLinkedComp(unsigned index) const
{
    return index < m_linked.size() ? m_linked[index] : nullptr;
}

void Linkable::sendLinkedValue(double value) const
{
    for (Component* component : m_linked)
        component->setLinkedValue(value, 0);
}

void Linkable::startLinking()
{
    // Only one Linkable is in linking mode at a time, so the previous one's numbers are cleared
    // first. When it is this same Linkable, it becomes current again straight away.
    if (current_linkable)
        current_linkable->linkComponent(nullptr);
    current_linkable = this;
    numberLinks();
}

void Linkable::stopLinking()
{
    // This is static, so it ends linking mode for whichever Linkable holds it.
    if (current_linkable)
        current_linkable->linkComponent(nullptr);
}

void Linkable::showLinks(bool show)
{
    if (show) {
        numberLinks();
        return;
    }
    for (Component* component : m_linked)
        component->linkNumber = -1;
}

void Linkable::forgetLinked(Component* component)
{
    // The component is going away, so its link fields are left alone.
    m_linked.erase(std::remove(m_linked.begin(), m_linked.end(), component), m_linked.end());
}

void Linkable::numberLinks()
{
    int number = 0;
    for (Component* component : m_linked)
        component->linkNumber = number++;
}

void Linkable::handleOtherLinkSpelling(Component& self, const std::string& property)
{
    // Registers the spelling this component does not use. A "Link" property also accepts "Links",
    // and the other way round. The value is XML-unescaped and stored as the link text.
    self.handlePropName(property == "Link" ? "Links" : "Link", [this](const std::string& value) {
        setLinks(strBaseProp::unescapeXml(value));
        return true;
    });
}
