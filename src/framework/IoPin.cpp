/*
 * Models a digital pin as a Norton source on its node: admittance m_admit toward a shared ground
 * node and current m_outVolt × m_admit. Input and open-collector modes add up their conductances
 * in updtState. Output and source set the admittance and voltage directly. scheduleState either
 * applies a change at once, queues it as a simulator event, or starts a slope that runEvent
 * carries out in m_steps events, counted by nlStep. initialize must run before stamp so that
 * m_steps and the states are reset.
 */
#include "framework/IoPin.h"

#include "kernel/Simulator.h"
#include "kernel/eNode.h"

IoPin::IoPin(const std::string& id, int index, Component* component, int mode) : Pin(id, index, component), eElement(id)
{
    setPinMode(mode);
}

IoPin::~IoPin() = default;

eNode* IoPin::groundNode()
{
    // A function-local static, built on first use and shared by every pin.
    static eNode ground("");
    return &ground;
}

double IoPin::getVolt() const
{
    eNode* node = getNode();
    return node ? node->getVolt() : 0.0;
}

void IoPin::stampAdmit()
{
    if (eNode* node = getNode())
        node->stampAdmit(this, m_admit);
}

void IoPin::stampOutput()
{
    if (eNode* node = getNode())
        node->stampCurrent(this, m_outVolt * m_admit);
}

void IoPin::stampAll()
{
    stampAdmit();
    stampOutput();
}

void IoPin::updtState()
{
    // Example: with the pull-up on (1 S), no high drive and input impedance 1e14, gLow is 1e-14,
    // so admit ≈ 1 S and outVolt ≈ the high level. The stamped current high × g equals outVolt ×
    // admit.
    const double g = m_gHigh + m_gPullup;
    const double high = m_outHighV;
    m_admit = m_gLow + g;
    m_outVolt = high * g / m_admit;
    if (eNode* node = getNode()) {
        node->stampAdmit(this, m_admit);
        node->stampCurrent(this, high * g);
    }
}

void IoPin::setPinMode(int mode)
{
    // An unchanged mode does nothing; setStateZ clears the mode first to get past this.
    if (mode == m_pinMode)
        return;
    m_pinMode = mode;
    switch (mode) {
    case input:
        m_gHigh = 0;
        m_gLow = 1.0 / m_inputImp;
        updtState();
        break;
    case openCo:
        m_gHigh = 1e-9;
        m_nextState = m_outState;
        // In Z state the mode is recorded, but the open impedance stays stamped.
        if (m_stateZ)
            return;
        // A strong pull to 0 V when the state equals the inversion (driving low); otherwise 1e-8 S
        // (released).
        m_gLow = m_outState == isInverted() ? 1.0 / m_outputImp : 1e-8;
        updtState();
        break;
    case output:
        m_admit = 1.0 / m_outputImp;
        stampAdmit();
        m_nextState = m_outState;
        if (m_stateZ)
            return;
        m_outVolt = m_outState == isInverted() ? m_outLowV.load() : m_outHighV.load();
        stampOutput();
        break;
    case source:
        m_outState = true;
        m_nextState = true;
        if (m_stateZ)
            return;
        m_outVolt = isInverted() ? m_outLowV.load() : m_outHighV.load();
        stampOutput();
        break;
    default:
        break;
    }
}

void IoPin::setStateZ(bool z)
{
    m_stateZ = z;
    if (z) {
        // Z state: low voltage behind the open impedance (1e11 Ω gives 1e-11 S).
        m_outVolt = m_outLowV;
        applyOpenImp(m_openImp);
    } else {
        const int mode = m_pinMode;
        // Forces setPinMode to re-stamp the mode's own values.
        m_pinMode = undef_mode;
        setPinMode(mode);
    }
}

void IoPin::setOutState(bool state)
{
    m_outState = state;
    m_nextState = state;
    // Undefined and input modes only store the state.
    if (m_pinMode < openCo || m_stateZ)
        return;
    if (m_pinMode == openCo) {
        m_gLow = state == isInverted() ? 1.0 / m_outputImp : 1e-8;
        updtState();
    } else if (m_pinMode == output || m_pinMode == source) {
        m_outVolt = state == isInverted() ? m_outLowV.load() : m_outHighV.load();
        stampOutput();
    }
}

void IoPin::scheduleState(bool state, std::uint64_t delay)
{
    // A change already pending or in place is ignored.
    if (state == m_nextState)
        return;
    m_nextState = state;
    Simulator* sim = Simulator::self();

    // A slope is under way: its event is cancelled and the count mirrored so the reverse ramp
    // starts from the same level. With 4 steps, nlStep 1 becomes 3.
    if (nlStep != 0) {
        if (sim)
            sim->cancelEvent(this);
        nlStep = m_steps - nlStep;
    }
    // A delayed change replaces any pending event; runEvent then starts the slope, or applies the
    // state at once when m_steps is 0.
    if (delay != 0) {
        if (sim) {
            sim->cancelEvent(this);
            sim->addEvent(delay, this);
        }
        return;
    }
    if (m_steps != 0) {
        runEvent();
        return;
    }
    setOutState(m_nextState);
}

void IoPin::runEvent()
{
    // The last slope step applies the state and resets the count.
    if (nlStep == m_steps) {
        nlStep = 0;
        setOutState(m_nextState);
        return;
    }
    const bool toHigh = m_nextState != isInverted();
    const double steps = m_steps;
    if (m_pinMode == openCo) {
        // Open collector ramps a series resistance x² + outputImp, with x running up to 10000.
        // With 4 steps at step 2, x = 5000, giving 25e6 + 40 Ω.
        const double p = toHigh ? nlStep : steps - nlStep;
        const double x = p * 10000 / steps;
        m_gLow = 1.0 / (x * x + m_outputImp);
        updtState();
    } else {
        // Push-pull moves the level by (high − low) × k / steps; step 0 uses 1e-5 for a tiny first
        // move. With 5 V/0 V, 4 steps and step 1 rising, d = 1.25 V.
        const double k = nlStep == 0 ? 1e-5 : nlStep;
        const double high = m_outHighV;
        const double low = m_outLowV;
        const double d = (high - low) * k / steps;
        if (eNode* node = getNode())
            node->stampCurrent(this, m_admit * (toHigh ? low + d : high - d));
    }
    const std::uint64_t time = toHigh ? m_riseTime.load() : m_fallTime.load();
    if (Simulator* sim = Simulator::self())
        sim->addEvent(time / static_cast<std::uint64_t>(m_steps), this);
    nlStep += 1;
}

void IoPin::toggleOutState(std::uint64_t delay)
{
    scheduleState(!m_outState, delay);
}

bool IoPin::getOutState()
{
    // During a slope, the target state is reported.
    return nlStep != 0 ? m_nextState : m_outState;
}

bool IoPin::getInpState()
{
    const double volt = getVolt();
    // Between the thresholds the previous level is kept (no band with the equal 2.5 V defaults).
    if (volt > m_inputHighV)
        m_inpState = true;
    else if (volt < m_inputLowV)
        m_inpState = false;
    return m_inpState != isInverted();
}

void IoPin::setInverted(bool inverted)
{
    if (inverted == isInverted())
        return;
    ePin::setInverted(inverted);
    // Inputs only re-stamp; driven modes re-drive with the new polarity.
    if (m_pinMode <= input)
        stampAdmit();
    else
        setOutState(m_outState);
}

void IoPin::setPullup(bool on)
{
    m_gPullup = on ? 1 : 0;
    // Only updtState includes the pull-up, so output and source modes ignore it.
    if (m_pinMode <= openCo)
        updtState();
}

void IoPin::setInputImp(double value)
{
    m_inputImp = value;
    if (m_pinMode == input) {
        m_gLow = 1.0 / value;
        updtState();
    }
}

void IoPin::setOutputImp(double value)
{
    m_outputImp = value;
    // In Z state the open impedance stays; the new value takes effect through setPinMode on
    // leaving Z.
    if (m_pinMode == output && !m_stateZ) {
        m_admit = 1.0 / value;
        stampAll();
    }
}

void IoPin::setOpenImp(double value)
{
    m_openImp = value;
    if (m_pinMode == output && m_stateZ)
        applyOpenImp(value);
}

void IoPin::applyOpenImp(double value)
{
    m_admit = 1.0 / value;
    stampAll();
}

void IoPin::setOutVolt(double volts)
{
    if (volts == m_outVolt)
        return;
    m_outVolt = volts;
    stampOutput();
}

void IoPin::initialize()
{
    Simulator* sim = Simulator::self();
    // Without a simulator, changes have no slope.
    m_steps = sim ? sim->getSlopeSteps() : 0;
    nlStep = 0;
    m_inpState = false;
    m_outState = false;
    m_nextState = false;
}

void IoPin::stamp()
{
    if (m_externalStamp)
        return;
    // The far side is the shared ground node; the current source is created before stamping.
    setOtherNode(groundNode());
    createCurrent();
    stampAll();
    updateState();
}

void IoPin::updateState()
{
    if (isUnused())
        return;
    if (m_stateZ) {
        m_pinState = 0;
        return;
    }
    getInpState();
    const bool level = m_inpState;
    switch (m_pinMode) {
    case undef_mode:
        m_pinState = 0;
        break;
    case input:
        m_pinState = level ? 7 : 6;
        break;
    case openCo:
        // The subtraction binds to the false branch: low level gives 2, or 1 while the output
        // state is high.
        m_pinState = level ? 3 : 2 - (m_outState ? 1 : 0);
        break;
    case output:
    case source:
        m_pinState = level ? 5 : 4;
        break;
    default:
        break;
    }
}
