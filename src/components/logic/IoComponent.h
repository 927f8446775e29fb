#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "components/logic/LogicFamily.h"
#include "framework/Component.h"

class IoPin;
class comProperty;

// Base of every digital device: a component that carries a logic family
// and three lists of digital pins (inputs, outputs, and further pins of the
// device). Output pin i is driven from bit i of the output word, at once;
// a device drives at most 32 outputs.
//
// The family setters are overridden so that every value also reaches the
// pins: thresholds, levels and edge times are written straight into the
// pins (atomics there); impedance, inversion, pull-up and open-collector
// changes re-stamp pins and pause a running run around them (SimPause); a
// change of a pin count stops a running run, deletes the list's old pins
// with their wires and builds the new ones.
//
// The property ids, units and setters below are fixed: logic subcircuits
// and other families set them by name.
class IoComponent : public Component, public LogicFamily
{
public:
    IoComponent(std::string type, std::string id);
    ~IoComponent() override;

    // Inputs, outputs, then the other pins.
    std::vector<Pin*> getPins() override;
    // Takes every listed pin off its wire.
    void remove() override;

    void setSupplyV(double volts) override;
    void setInputHighV(double volts) override;
    void setInputLowV(double volts) override;
    void setOutHighV(double volts) override;
    void setOutLowV(double volts) override;
    void setInputImped(double ohms) override;
    void setOutImped(double ohms) override;
    void setRiseTime(double seconds) override;
    void setFallTime(double seconds) override;
    void setInPullups(double value) override;
    void setOutPullups(double value) override;
    virtual void setInvertInputs(bool invert);
    // Rebuild the input (output) list to `count` pins "<id>-in<number>",
    // "<id>-in<number + 1>", ... ("-out" for outputs); a negative `start`
    // gives every pin the id without a number. The label is not kept.
    virtual bool setNumInputs(int count, const std::string& label, int start, int number);
    virtual bool setNumOutputs(int count, const std::string& label, int start, int number);

    void setInvertOutputs(bool invert);
    void setOpenCollector(bool open);
    // Refuses 0 and below: an open output of 0 ohm is an infinite admittance.
    bool setOenImped(double ohms);

    bool getInvertInputs() const { return m_invertInputs; }
    bool getInvertOutputs() const { return m_invertOutputs; }
    bool getOpenCollector() const { return m_openCollector; }
    double getOenImped() const { return m_oenImped; }
    int getNumInputs() const { return static_cast<int>(m_inPins.size()); }
    int getNumOutputs() const { return static_cast<int>(m_outPins.size()); }

    // A pin from a descriptor: direction letter ("I" input, anything else
    // output), side letter, two-digit position, label. Only the direction is
    // kept. The caller files the pin.
    IoPin* createPin(const std::string& descriptor, const std::string& pinId);
    // Reads the descriptor's side and position and copies the family's
    // thresholds, levels and impedances into the pin.
    void initPin(IoPin* pin, std::string text);
    bool setNumPins(std::vector<IoPin*>& list, int count, const std::string& label, int start, bool out, int number);
    // Deletes the last n pins of the list with their wires.
    void deletePins(std::vector<IoPin*>& list, int n);

    // Drives the output pins from the next output word when it differs.
    void updateOutputs();
    // Every output low and out of high impedance; words and queues cleared.
    void resetOutputs();
    // Applies the next queued output word (the queues stay empty in this
    // system: outputs change through updateOutputs).
    void runOutQueue();

    // The standard property lists, newly made for the caller's groups.
    std::vector<comProperty*> getInputProps();
    std::vector<comProperty*> getOutputProps();
    std::vector<comProperty*> getOutputTypeProps();
    std::vector<comProperty*> getTimingProps();
    // The family names joined by ",".
    std::string familyListText();
    // "Invert_Inputs", as the devices that offer it declare it.
    comProperty* invertInputsProp();
    // The lists joined in order, for a property group.
    static std::vector<comProperty*> joinProps(std::initializer_list<std::vector<comProperty*>> lists);

    const std::vector<IoPin*>& getInPins() const { return m_inPins; }
    const std::vector<IoPin*>& getOutPins() const { return m_outPins; }
    const std::vector<IoPin*>& getOtherPins() const { return m_otherPins; }
    std::uint32_t getOutWord() const { return m_outWord; }

    // The most outputs a device drives from its 32-bit output word.
    static constexpr int kMaxOutputs = 32;

protected:
    std::string familyOwner() const override { return Component::getId(); }
    // Writes the family's thresholds and levels (and impedances) into a pin.
    void applyFamily(IoPin* pin);
    // Stores a bounded value and writes it into every pin, pausing a running
    // run around pin writes that re-stamp; false (nothing done) when the
    // value equals the stored one.
    bool storeInPins(double& field, double value, void (IoPin::*write)(double), bool restamps);
    // Declares the groups "Electric" with the given list and "Timing" with
    // the standard timing list.
    void addElectricAndTiming(std::vector<comProperty*> electric);
    // Every pin of the three lists.
    template <class F>
    void forEachPin(F&& f)
    {
        for (auto* list : {&m_inPins, &m_outPins, &m_otherPins})
            for (IoPin* pin : *list)
                f(pin);
    }

    std::uint32_t m_outWord = 0;
    std::uint32_t m_nextOutWord = 0;
    std::deque<std::uint32_t> m_outQueue;
    std::deque<std::uint64_t> m_outTimeQueue;
    bool m_openCollector = false;
    bool m_invertOutputs = false;
    bool m_invertInputs = false;
    double m_oenImped = 1e11;
    std::vector<IoPin*> m_inPins;
    std::vector<IoPin*> m_outPins;
    std::vector<IoPin*> m_otherPins;

private:
    // Drives output pin i from bit i of the output word.
    void driveOutWord();
};
