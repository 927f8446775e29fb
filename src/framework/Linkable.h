#pragma once

#include <string>
#include <vector>

class Component;

// The driving side of a link between components: the components this one
// drives outside the electrical circuit (through Component::setLinkedValue)
// and the "Links" text that names them by id, separated by ','.
//
// Links are resolved once, after a circuit is loaded (createLinks). All of
// it runs on the host thread.
class Linkable
{
public:
    Linkable() = default;
    // Every driven component forgets its driver.
    virtual ~Linkable();

    Linkable(const Linkable&) = delete;
    Linkable& operator=(const Linkable&) = delete;

    // Resolves the link text against the components of a load, in their
    // order: a component whose id equals a piece is preferred, otherwise the
    // first whose id contains it.
    virtual void createLinks(const std::vector<Component*>& components);
    // Links or unlinks one component; null leaves linking mode.
    virtual void linkComponent(Component* component);

    // The ids of the linked components, each followed by ','.
    std::string getLinks();
    // Stores the text; links are made from it by createLinks.
    void setLinks(std::string links) { m_linkText = std::move(links); }
    bool hasLinks() const { return !m_linkText.empty(); }
    // Item lines name the link text "Link" or "Links". The component that
    // carries this part (`self`), whose link property has the name
    // `property`, takes the other spelling as well (Component::setPropStr).
    void handleOtherLinkSpelling(Component& self, const std::string& property);
    Component* getLinkedComp(unsigned index) const;
    // Pushes a value to every driven component, in link order
    // (Component::setLinkedValue with index 0).
    void sendLinkedValue(double value) const;
    const std::vector<Component*>& getLinked() const { return m_linked; }

    void startLinking();
    static void stopLinking();
    void showLinks(bool show);

    // A linked component is being destroyed: drop it from the list.
    void forgetLinked(Component* component);

protected:
    std::vector<Component*> m_linked;
    std::string m_linkText;

private:
    void numberLinks();
};

// The Linkable in linking mode, or none.
extern Linkable* current_linkable;
