#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/Component.h"

class comProperty;

// Base of the components whose value is set with a dial (potentiometer,
// variable resistors, resistive sensors). It is on the Simulator's update
// list from construction; its update step recomputes when `valueChanged`.
class Dialed : public Component
{
public:
    Dialed(std::string type, std::string id);

    void setLinkedValue(double value, int index) override;
    // The dial value changed: raise `valueChanged` and, while no run goes
    // on, run the update step at once. Otherwise the step thread's next
    // window picks it up.
    virtual void dialChanged();

    // The "Slider" and "Scale" properties, for one of the derived class's
    // groups (registering the group makes the component their owner).
    std::vector<comProperty*> dialProps();

    bool isSlider() const { return m_slider.load(); }
    void setSlider(bool slider) { m_slider = slider; }
    double getScale() const { return m_scale.load(); }
    // Only values above 0 are taken.
    void setScale(double scale);

    // Set by the thread that moves the dial, read and cleared by the
    // update step.
    std::atomic<bool> valueChanged{true};
    // Takes the change: true (and cleared) when it was raised. A plain read
    // first, so the update step pays for the atomic exchange only when there
    // is a change to take.
    bool takeValueChanged() { return valueChanged.load(std::memory_order_acquire) && valueChanged.exchange(false); }

private:
    std::atomic<double> m_scale{1.0};
    std::atomic<bool> m_slider{false};
};
