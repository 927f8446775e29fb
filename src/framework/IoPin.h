#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/Pin.h"
#include "kernel/eElement.h"

class eNode;

// A digital pin: a component pin that is also an element. It stamps its own
// Norton equivalent (an admittance toward the program-wide reference node
// and a current source) on its node, reads the node voltage as a logic level
// with hysteresis, and drives levels out through its impedances.
//
//   mode 1 input:   admittance 1/inputImp to 0 V, plus the pull-up
//   mode 2 openCo:  1e-9 S to the high level; 1/outputImp to 0 V while
//                   driving low, 1e-8 S while released; plus the pull-up
//   mode 3 output:  1/outputImp toward the level of the output state
//   mode 4 source:  output forced high, admittance left as it is
//
// Threads: output changes and events run on the step. Levels, thresholds
// and rise/fall times may be written by the host during a run (they take
// effect at the next change): they are atomics. Impedance, mode, pull-up
// and inversion changes re-stamp: owners pause the run around them
// (SimPause).
class IoPin : public Pin, public eElement
{
public:
    // Pin modes (IoPin::input, ...).
    enum PinMode : int { undef_mode = 0, input = 1, openCo = 2, output = 3, source = 4 };

    IoPin(const std::string& id, int index, Component* component, int mode);
    ~IoPin() override;

    using ePin::getId;

    // The voltage of the pin's own node (0 without one).
    double getVolt() const override;
    void setInverted(bool inverted) override;
    void updateState() override;

    void initialize() override;
    void stamp() override;
    // One slope step, or the final output change.
    void runEvent() override;

    virtual void scheduleState(bool state, std::uint64_t delay);
    virtual void setInputImp(double value);
    virtual void setOutputImp(double value);
    virtual void setOpenImp(double value);
    // Gives the pin the admittance 1/value and re-stamps it.
    virtual void applyOpenImp(double value);
    // Drives the node toward `volts` (the source voltage) directly, whatever
    // the mode and state: the current is re-stamped only when the value
    // changed.
    void setOutVolt(double volts);
    // The input level through the thresholds (hysteresis) and inversion.
    virtual bool getInpState();
    virtual bool getOutState();
    virtual void setOutState(bool state);
    virtual void toggleOutState(std::uint64_t delay = 0);
    virtual void setPullup(bool on);

    void setPinMode(int mode);
    int getPinMode() const { return m_pinMode; }
    void setStateZ(bool z);
    bool getStateZ() const { return m_stateZ; }

    // Levels and times, written directly by owners (no re-stamp).
    void setInputHighV(double v) { m_inputHighV = v; }
    void setInputLowV(double v) { m_inputLowV = v; }
    void setOutHighV(double v) { m_outHighV = v; }
    void setOutLowV(double v) { m_outLowV = v; }
    void setRiseTime(std::uint64_t ps) { m_riseTime = ps; }
    void setFallTime(std::uint64_t ps) { m_fallTime = ps; }
    double getInputHighV() const { return m_inputHighV; }
    double getInputLowV() const { return m_inputLowV; }
    double getOutHighV() const { return m_outHighV; }
    double getOutLowV() const { return m_outLowV; }
    std::uint64_t getRiseTime() const { return m_riseTime; }
    std::uint64_t getFallTime() const { return m_fallTime; }

    // The owner binds and stamps the pin itself: stamp() does nothing.
    void setExternalStamp(bool external) { m_externalStamp = external; }
    // Slope steps; initialize() takes them from the Simulator. An owner may
    // set them after initialize.
    void setSteps(int steps) { m_steps = steps; }

    double getAdmit() const { return m_admit; }
    double getOutVolt() const { return m_outVolt; }
    double getGLow() const { return m_gLow; }
    double getGPullup() const { return m_gPullup; }
    double getInputImp() const { return m_inputImp; }
    double getOutputImp() const { return m_outputImp; }
    double getOpenImp() const { return m_openImp; }
    bool getNextState() const { return m_nextState; }

    // The reference node on the far side of every digital pin.
    static eNode* groundNode();

protected:
    // Writes the output pins of a port directly.
    friend class IoPort;

    // admit = gLow + gHigh + gPullup, outVolt from the high level, stamped.
    void updtState();
    void stampAll();
    void stampOutput();
    void stampAdmit();

    std::atomic<double> m_inputHighV{2.5};
    std::atomic<double> m_inputLowV{2.5};
    std::atomic<double> m_outHighV{1e-9};
    std::atomic<double> m_outLowV{1e-9};
    double m_outVolt = 1e-9;
    double m_gHigh = 0;
    double m_gLow = 1e-9;
    double m_gPullup = 0;
    double m_inputImp = 1e14;
    double m_outputImp = 40;
    double m_openImp = 1e11;
    double m_admit = 1.0 / 1e-9;
    bool m_inpState = false;
    bool m_outState = false;
    bool m_stateZ = false;
    bool m_nextState = false;
    bool m_externalStamp = false;
    int m_steps = 0;
    std::atomic<std::uint64_t> m_riseTime{3750};
    std::atomic<std::uint64_t> m_fallTime{3750};
    int m_pinMode = 0;
};
