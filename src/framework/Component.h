#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/CompBase.h"
#include "kernel/Updatable.h"

class Linkable;
class Pin;
class eNode;

// Base of every component: an item (CompBase) that the Simulator can call
// once per step window (Updatable, not on the update list until the class
// adds itself with joinUpdateList).
//
// A component class is one header and one source file. Its (item type, id)
// constructor creates its pins with `new Pin(...)`/`new IoPin(...)` and
// stores them in m_pin, creates its inner elements, and declares its
// property groups through the typed adapters (addPropGroup). Pins are
// owned by the component: deletePin removes one early; the base destructor
// deletes the rest.
//
// Threads: the host's attribute updates run on the host thread under the
// Circuit's mutex; updateStep and the element callbacks run on the step
// thread. A setting the host changes reaches the step through an atomic or
// through `changed`, which the next update step reads and clears. A host
// update raises `changed` before it sets the property, all within
// holdUpdate. An update step that could otherwise find the request without
// its value (one whose setter does not raise a flag of its own after
// storing) takes it only within tryHoldUpdate.
class Component : public Updatable, public CompBase
{
public:
    Component(std::string type, std::string id);
    ~Component() override;

    // A name taken by handlePropName goes to its handler; any other name to
    // the property of that name.
    bool setPropStr(const std::string& name, const std::string& value) override;

    // What setPropStr does with the value text of a name that a class takes
    // itself; its answer is setPropStr's.
    using PropNameHandler = std::function<bool(const std::string& value)>;
    // Makes setPropStr hand `name` to `handler` before it looks for a
    // property: a name older circuit texts use that no property of the
    // class has, or one the class reads apart from its property of that
    // name. A later handler of the same name replaces the earlier one.
    void handlePropName(std::string name, PropNameHandler handler);

    // The component's pins (a copy of the pin table).
    virtual std::vector<Pin*> getPins();
    virtual Pin* getPinByName(const std::string& name);
    // One of the component's pins was bound to `node` (pin index n).
    virtual void registerEnode(eNode* node, int n);
    // The codes of pinMessage.
    static constexpr int kPinCheckRemove = 1;  // a junction checks whether it is still needed
    static constexpr int kPinBecameBus = 2;    // the pin became a bus pin
    // A pin reports an event (one of the codes above).
    virtual void pinMessage(int code);
    // Called before the Circuit drops the component; the component may go
    // when the hook raises the Circuit's pinsChanged flag (the base does so
    // when the component has pins).
    virtual void remove();
    // A value pushed by the component that drives this one.
    virtual void setLinkedValue(double value, int index);
    // Records the driver; false when another driver is already recorded.
    // Null clears the driver.
    virtual bool setLinkedTo(Linkable* linkable);
    // The host's flip of a switch and press or release of a button; true
    // when the component took the request (the base takes none, so the
    // circuit hands it to the next component of that id).
    virtual bool toggle();
    virtual bool setButtonState(const std::string& state);
    virtual void keyPressed(int key);

    // Pin bookkeeping. registerPin is called by the Pin constructor.
    void registerPin(Pin* pin);
    void unregisterPin(Pin* pin);
    // Takes the pin off its wire and deletes it. The pin-table entry is left
    // for the caller to clear.
    void deletePin(Pin* pin);
    // Called by a pin that is being destroyed.
    void pinDestroyed(Pin* pin);

    // "invertPins": flips the inverted flag of each named pin.
    void setInvertPins(std::string pins);
    std::string getInvertPins() const { return m_invertPins; }

    bool isMainComp() const { return mainComp; }
    void setMainComp(bool main) { mainComp = main; }
    Linkable* getLinkedTo() const { return linkedTo; }
    const std::vector<Pin*>& getOwnedPins() const { return m_ownedPins; }

    // The component carries a Linkable part (it drives other components).
    bool linker = false;
    // Position in the driver's link list while shown; -1 otherwise.
    int linkNumber = -1;
    // Held by the host for a whole attribute update: the request
    // (`changed`) and the value it sets reach the step together.
    std::unique_lock<std::recursive_mutex> holdUpdate()
    {
        return std::unique_lock<std::recursive_mutex>(m_updateMutex);
    }
    // For an update step that reads `changed`: does not own the lock while
    // a host update is being applied, and the window then leaves the
    // request (and the flags that lead to it) for a later one. A setter
    // that runs the update step at once outside a run gets it on the host
    // thread (the lock is recursive).
    std::unique_lock<std::recursive_mutex> tryHoldUpdate()
    {
        return std::unique_lock<std::recursive_mutex>(m_updateMutex, std::try_to_lock);
    }

    // A request for the component's update step: construction sets it, and
    // a host update raises it before it sets the property (the setter may
    // answer it). The update step reads and clears it.
    std::atomic<bool> changed{true};
    bool mainComp = false;
    // Overload flags, raised by the step.
    std::atomic<bool> warning{false};
    std::atomic<bool> crashed{false};
    Linkable* linkedTo = nullptr;

protected:
    // Puts the component on the Simulator's update list, so that its
    // updateStep runs at the start of every step window. A component that
    // is already there stays there once; without a Simulator nothing happens.
    void joinUpdateList();
    // The two terminals of a two-pin part: new pins "<id>-lPin" (index 0)
    // and "<id>-rPin" (index 1) in the first two entries of the pin table,
    // which grows to two entries when it is shorter.
    void addPinPair();
    // The number a value text begins with, read as the C library reads one
    // (leading blanks skipped, whatever follows ignored), for the names a
    // class handles itself. Null when it is a finite number; otherwise why
    // the text was not taken, as a refusal reason: "does not begin with a
    // number" or "is not a finite number" (out of range, infinite or not a
    // number).
    static const char* leading_number(const std::string& text, double& number);

    // The pin table, indexed by pin number; an entry may be null.
    std::vector<Pin*> m_pin;
    // The pins registered for this component (Pin::Pin adds each new pin).
    std::vector<Pin*> m_ownedPins;
    std::string m_invertPins;

private:
    // The names setPropStr hands to the class's own handlers.
    std::vector<std::pair<std::string, PropNameHandler>> m_propNameHandlers;
    // Every live pin built for this component, whatever m_ownedPins says:
    // the destructor deletes them.
    std::vector<Pin*> m_allPins;
    std::recursive_mutex m_updateMutex;
};

// A two-terminal component: pins "<id>-lPin" (0) and "<id>-rPin" (1).
class Comp2Pin : public Component
{
public:
    Comp2Pin(std::string type, std::string id);
};
