#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/Updatable.h"
#include "kernel/eElement.h"

class ePin;

// A two-pin element that watches the voltages of both its nodes: a base
// for data-capture channels. No component of this engine makes one; the
// kernel offers it to classes derived from it. Its fields are theirs to
// use: the kernel only clears the counters when a run starts.
//
// Like every updatable it joins the update list only when its owner adds
// it (Simulator::addUpdatable), and leaves it when destroyed.
class dataChannel : public eElement, public Updatable
{
public:
    // Two empty pin slots; `owner` is kept for the derived class.
    dataChannel(void* owner, const std::string& id);

    // Clears both counters and watches the nodes of both pins, so a voltage
    // change on either reaches voltChanged(). A slot without a pin, or a
    // pin without a node, is skipped.
    void stamp() override;

    // Spare hooks of the channel: empty here, called by nothing in the
    // engine.
    virtual void firstSpareHook() {}
    virtual void secondSpareHook() {}

    // Whether the referenced pin is a bus pin; false without one.
    bool isBus() const;

protected:
    std::vector<std::uint64_t> m_sampleTimes;
    std::vector<double> m_sampleValues;
    int m_counter = 0;
    int m_secondCounter = 0;
    bool m_flag = false;
    std::string m_text;
    // The pin whose bus flag isBus() reports; none until a derived class
    // sets it.
    ePin* m_pin = nullptr;
    void* m_owner = nullptr;
};
