#pragma once

// Helpers for the semiconductor and winding tests: a Thevenin source, free
// nodes for single-element checks, and a search for the operating point of
// a one-unknown circuit.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/StreamCapture.h"
#include "kernel/eElement.h"
#include "kernel/eNode.h"
#include "kernel/ePin.h"

// A voltage source `volts` behind `ohms`, as its Norton equivalent: the
// conductance 1/ohms toward the reference node and the current volts/ohms
// into the node of its pin. With the circuit's own series resistor as
// `ohms` this is exactly "a source through a resistor".
class TheveninSource : public eElement
{
public:
    TheveninSource(const std::string& id, ePin* pin, eNode* reference, double volts, double ohms)
        : eElement(id), reference(reference), volts(volts), ohms(ohms)
    {
        m_pins.assign(1, pin);
    }

    void stamp() override
    {
        ePin* pin = m_pins[0];
        eNode* node = pin->getNode();
        if (!node)
            return;
        pin->setOtherNode(reference);
        node->stampAdmit(pin, 1 / ohms);
        pin->createCurrent();
        node->stampCurrent(pin, volts / ohms);
    }

    // A new source voltage, taken by the next settle.
    void setVoltage(double v)
    {
        volts = v;
        if (eNode* node = m_pins[0]->getNode())
            node->stampCurrent(m_pins[0], volts / ohms);
    }

    // Current delivered by the source into its node.
    double current() const { return (volts - m_pins[0]->getVolt()) / ohms; }

    eNode* reference;
    double volts;
    double ohms;
};

// Free-standing nodes (number 0, outside any node list) whose voltages the
// test sets by hand, with bare pins on them: enough to call one element's
// stamp and voltChanged directly.
class FreeNodes
{
public:
    ePin* pin(const std::string& id, double volts)
    {
        nodes.push_back(std::make_unique<eNode>(""));
        pins.push_back(std::make_unique<ePin>(id, static_cast<int>(pins.size())));
        pins.back()->setNode(nodes.back().get());
        nodes.back()->setVolt(volts);
        return pins.back().get();
    }
    static void set(ePin* pin, double volts) { pin->getNode()->setVolt(volts); }

    // Pins are declared last so they leave their nodes first.
    std::vector<std::unique_ptr<eNode>> nodes;
    std::vector<std::unique_ptr<ePin>> pins;
};

// The root of f in [lo, hi] by bisection (f(lo) and f(hi) of opposite sign),
// to well below a microvolt.
inline double bisect(const std::function<double(double)>& f, double lo, double hi)
{
    double flo = f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double fmid = f(mid);
        if ((fmid < 0) == (flo < 0)) {
            lo = mid;
            flo = fmid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}
