// Item creation through the item registry, and the host's attribute updates.

#include <exception>
#include <iostream>

#include "framework/Circuit.h"
#include "framework/Component.h"
#include "framework/ItemRegistry.h"
#include "properties/comProperty.h"

Component* Circuit::createItem(const std::string& type, const std::string& id, bool store)
{
    Component* result = nullptr;
    if (ItemRegistry* registry = current_item_registry) {
        // Item types are unique in a registry: the first match is the only one.
        for (const auto& descriptor : registry->getItems()) {
            if (descriptor->construct && descriptor->type == type) {
                result = descriptor->construct(type, id);
                break;
            }
        }
    }
    if (store)
        m_idMap[id] = result;
    return result;
}

int Circuit::setAttribute(const std::vector<std::string>& list)
{
    if (list.empty())
        return 0;
    const std::string& id = list[0];

    // Handing an update to a component ends the search, so the list cannot
    // change under the loop. Probes share the id of the part they measure:
    // a component without the property, or one that does not take presses
    // or flips, leaves the update to the next one of that id.
    for (Component* component : m_components) {
        if (component->getId() != id)
            continue;
        try {
            if (id.find("Push") != std::string::npos) {
                const std::string state = list.size() >= 2 ? list[1] : std::string();
                // A push button knows only these two states.
                if (state != "Up" && state != "Down")
                    return 0;
                std::lock_guard<std::mutex> lock(m_mutex);
                if (component->setButtonState(state))
                    return 1;
                continue;
            }
            if (id.find("Switch") != std::string::npos) {
                // Kept as hosts use it: any update to a switch flips it,
                // whatever property or value the update names.
                std::lock_guard<std::mutex> lock(m_mutex);
                if (component->toggle())
                    return 1;
                continue;
            }
            if (list.size() < 3)
                return 0;
            for (const propGroup& group : component->getPropGroups()) {
                for (comProperty* property : group.properties) {
                    if (property->getName() != list[1])
                        continue;
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // The request first, also for a value the property then
                    // refuses, and the setter may answer it (a source's
                    // "Out" false withdraws it). The component's hold keeps
                    // a step from taking the request before the value.
                    const auto update = component->holdUpdate();
                    component->changed = true;
                    return property->setValStr(list[2]) ? 1 : 0;
                }
            }
        } catch (const std::exception& e) {
            std::cerr << "Circuit::setAttribute: " << id << " " << (list.size() > 1 ? list[1] : std::string()) << ": "
                      << e.what() << std::endl;
            return 0;
        }
    }
    return 0;
}
