#pragma once

#include "kernel/eElement.h"

// The two-terminal linear element: one admittance stamped symmetrically on
// the nodes of its two pins. Base of many device elements and of the element
// part of many components.
class eResistor : public eElement
{
public:
    explicit eResistor(const std::string& id);

    // Links each pin's far side to the other pin's node and stamps the
    // admittance. Both pin slots must be filled.
    void stamp() override;

    virtual double getRes() { return 1 / admit; }
    // Resistances below 1e-12 ohm (zero and negative included) count as
    // 1e-12 ohm.
    virtual void setRes(double resistance);
    // setRes for callers outside the step (host-thread property setters):
    // pauses a running run around the change.
    virtual void setResSafe(double resistance);
    // current = (pin 0 voltage - pin 1 voltage) x admittance, 0 while a pin
    // has no node.
    virtual void updateCurrent();

    // Stamps the present admittance on both nodes again (when both exist).
    void restamp();
    // Stores an admittance as it is, without any limit, and re-stamps.
    void setAdmit(double admittance);
    double getAdmit() const { return admit; }
    double computeCurrent();

protected:
    double admit = 0.01;  // siemens
    double current = 0;   // amperes, pin 0 to pin 1
};
