#pragma once

#include <string>
#include <vector>

#include "framework/CompBase.h"

class Pin;

// A wire between two pins. Both pins point to the wire and to each other
// (their far pins). Properties, all read-only: "itemtype", "uid",
// "startpinid", "endpinid".
//
// The wire does not own its pins; it keeps track of the pins that point to
// it so that neither side is left pointing at the other once it is gone.
class Connector : public CompBase
{
public:
    // Without an end pin neither pin is touched until setEndPin.
    Connector(std::string type, std::string id, Pin* startPin, Pin* endPin = nullptr);
    ~Connector() override;

    // Binds both ends: wire on both pins, far-pin links, bus flags.
    void setEndPin(Pin* endPin);
    // Both pins let go of the wire.
    void remove();
    // Forgets both ends without telling the pins (a wire taken out of the
    // circuit while its pins keep their links).
    void clearPins();

    void setIsBus(bool bus) { m_isBus = bus; }
    bool isBus() const { return m_isBus; }
    // The start pin's voltage (0 without one).
    double getVolt() const;

    Pin* getStartPin() const { return m_startPin; }
    Pin* getEndPin() const { return m_endPin; }
    // Pin ids as written into the item line; empty for a missing end.
    std::string getStartPinId() const;
    std::string getEndPinId() const;
    void ignoreValue(std::string) {}

private:
    friend class Pin;

    void bindEnds();
    // Keeps the cross references between this wire and a pin in step with
    // the fields: linked while the pin holds this wire or the wire holds
    // the pin as an end.
    void track(Pin* pin);
    // A pin this wire knows is being destroyed.
    void pinDestroyed(Pin* pin);

    bool m_isBus = false;
    Pin* m_startPin = nullptr;
    Pin* m_endPin = nullptr;
    // Every pin this wire knows (as an end, or as a pin holding the wire).
    std::vector<Pin*> m_knownPins;
};
