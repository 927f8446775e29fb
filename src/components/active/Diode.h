#pragma once

#include <memory>
#include <string>

#include "framework/LinkedComponent.h"
#include "kernel/eDiode.h"

class ItemDescriptor;
class eNode;

// The diode (and, constructed with the zener flag, the zener diode): the
// kernel's junction element eDiode in series with an inner resistor,
//
//     "<id>-lPin" --[junction]-- mid node --[series R "<id>-resistor"]-- "<id>-rPin"
//
// The junction runs between element pin 0 (the anode pin itself) and
// element pin 1; element pins 1 and 2 sit on the mid node "<id>-mideNode",
// made afresh at every initialize and owned by the Simulator's node list.
// "Resistance" (and the resistance a model brings) belongs to the series
// resistor: getRes and setResSafe act on it.
//
// Parameter setters store with the run paused around them (the element's
// own setters do) and raise the element's `changed`; the next step window
// re-evaluates the junction. "Resistance" and a model choice re-stamp the
// series resistor at once. Values that would give a junction the element
// cannot use are refused: the update answers false with one log line.
//
// Through its Linkable part ("Link") it hands its current to the linked
// components after every evaluation that found the junction settled.
class Diode : public eDiode, public LinkedComponent
{
public:
    Diode(std::string type, std::string id, bool zener);
    ~Diode() override;

    // Makes the run's mid node.
    void initialize() override;
    // Puts the inner pins on the mid node, then stamps the junction.
    void stamp() override;
    // One junction evaluation; on a settled one the current goes to the
    // linked components.
    void voltChanged() override;

    // The series resistor's resistance.
    double getRes() override;
    void setResSafe(double resistance) override;

    // "Zener_Volt" (an older attribute of circuit texts): the breakdown
    // voltage from the number the text begins with, taken by magnitude. A
    // text that begins with no finite number changes nothing and is logged
    // once (the answer is still true: the attribute was this class's).
    bool setZenerVolt(const std::string& value);
    void updateStep() override;

    // Checked forms of the element's setters: the values the element
    // ignores answer true; the ones it cannot use answer false.
    bool setThreshold(double volts);
    bool setSatCur(double amperes);
    bool setEmCoef(double emission);
    bool setBrkDownV(double volts);

    eNode* getMidNode() const { return m_midNode; }
    eResistor* getSeriesResistor() const { return m_resistor.get(); }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    bool m_zener;
    // Not owned: the node joins the Simulator's node list, which deletes it
    // when the next run builds its nodes.
    eNode* m_midNode = nullptr;
    std::unique_ptr<eResistor> m_resistor;
};
