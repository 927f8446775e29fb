/*
 * Turns the voltages on two centre-tapped coils into a rotor half step and position, and hands the
 * position to the linked components. stamp ties the coils' inner ends to the common node and
 * watches all five pins; voltChanged then moves m_state and m_position through phase and
 * target_state; updateStep sends the position each window and gives a pending resistance to the
 * four coil resistors. setSteps resets the rotor under a pause, so the step never reads a
 * half-made change.
 */
#include "components/electromechanical/Stepper.h"

#include <algorithm>

#include "framework/ItemClasses.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

constexpr double kPhaseOn = 1.0;  // volts between the two halves of a coil
constexpr int kHalfSteps = 8;     // half steps in one cycle of the coils

// -1 negative, 0 off, 1 positive.
int phase(double volts)
{
    // Exactly 1 V either way counts as off: 1.5 V gives 1, -0.4 V gives 0.
    return volts > kPhaseOn ? 1 : volts < -kPhaseOn ? -1 : 0;
}

// The number of the half step that phases A and B select (one of them on
// at least); A- B+ counts as -1 so that it lies next to A- (0).
int target_state(int a, int b)
{
    using H = Stepper::HalfStep;
    static const H table[3][3] = {
        // b: -1, 0, +1
        {H::AMinusBMinus, H::AMinus, H::AMinusBPlus},  // a = -1
        {H::BMinus, H::AMinus, H::BPlus},              // a = 0 (both off is not looked up)
        {H::APlusBMinus, H::APlus, H::APlusBPlus},     // a = +1
    };
    const H target = table[a + 1][b + 1];
    // Only A-B+ is shifted, from 7 to -1.
    return static_cast<int>(target) - (target == H::AMinusBPlus ? kHalfSteps : 0);
}

}  // namespace

Stepper::Stepper(std::string type, std::string id)
    : LinkedComponent(std::move(type), id, "Link"),
      eElement(id + "-eElement"),
      m_coilA1(id + "-eEresistorA1"),
      m_coilA2(id + "-eEresistorA2"),
      m_coilB1(id + "-eEresistorB1"),
      m_coilB2(id + "-eEresistorB2"),
      m_pinA1(new Pin(id + "-PinA1", 0, this)),
      m_pinA2(new Pin(id + "-PinA2", 0, this)),
      m_pinCo(new Pin(id + "-PinCo", 0, this)),
      m_pinB1(new Pin(id + "-PinB1", 0, this)),
      m_pinB2(new Pin(id + "-PinB2", 0, this)),
      m_ePinA1Co(id + "-ePinA1Co", 0),
      m_ePinA2Co(id + "-ePinA2Co", 0),
      m_ePinB1Co(id + "-ePinB1Co", 0),
      m_ePinB2Co(id + "-ePinB2Co", 0)
{
    m_pin = {m_pinA1, m_pinA2, m_pinCo, m_pinB1, m_pinB2};
    m_coilA1.setEpin(0, m_pinA1);
    m_coilA1.setEpin(1, &m_ePinA1Co);
    m_coilA2.setEpin(0, m_pinA2);
    m_coilA2.setEpin(1, &m_ePinA2Co);
    m_coilB1.setEpin(0, m_pinB1);
    m_coilB1.setEpin(1, &m_ePinB1Co);
    m_coilB2.setEpin(0, m_pinB2);
    m_coilB2.setEpin(1, &m_ePinB2Co);
    eElement::changed = true;  // the coils take the resistance at the first window

    joinUpdateList();

    addPropGroup(
        {"Main",
         {new boolProp<Stepper>("Bipolar", "Bipolar", "", this, &Stepper::isBipolar, &Stepper::setBipolar, 0, "bool"),
          new intProp<Stepper>("Steps", "Steps per Rotation", "_Teeth", this, &Stepper::getSteps, &Stepper::setSteps, 0,
                               "int"),
          new doubleProp<Stepper>("Resistance", "Resistance", "Ω", this, &Stepper::getResistance,
                                  &Stepper::setResistance, 0, "double")},
         0});
}

Stepper::~Stepper() = default;

void Stepper::setBipolar(bool bipolar)
{
    m_bipolar = bipolar;
    // The wire goes whatever the new value, also false: kept on purpose.
    m_pinCo->removeConnector();
}

bool Stepper::setSteps(int steps)
{
    if (!accept_at_most(Component::getId(), "Steps", steps, kMaxSteps))
        return false;
    SimPause pause;
    // From 32 steps, 34 gives 36 and 30 gives 28; 2 gives 0, raised to 4 below.
    int whole = steps - steps % 4;
    if (steps > m_steps && steps % 4 != 0)
        whole += 4;
    m_steps = std::max(whole, 4);
    // Truncated: 32 steps give 90, so 64 half steps make a 5760 turn; 4 steps give the largest,
    // 720.
    m_halfStep = kMaxSteps / m_steps;
    m_position = 0;
    m_state = HalfStep::APlus;
    return true;
}

bool Stepper::setResistance(double ohms)
{
    if (!accept_finite(Component::getId(), "Resistance", ohms))
        return false;
    ohms = std::max(ohms, 1e-12);
    // An equal value raises no changed flag, so the coils are left alone.
    if (ohms != m_resistance.load()) {
        m_resistance = ohms;
        eElement::changed = true;
    }
    return true;
}

void Stepper::stamp()
{
    // Without a wire on the common pin the inner ends get no node, and the coil halves stay apart.
    if (eNode* common = m_pinCo->getNode()) {
        for (ePin* end : {&m_ePinA1Co, &m_ePinA2Co, &m_ePinB1Co, &m_ePinB2Co})
            end->setNode(common);
    }
    for (Pin* pin : {m_pinA1, m_pinA2, m_pinB1, m_pinB2, m_pinCo})
        pin->watchNode(this, true);
}

void Stepper::voltChanged()
{
    const double common = m_pinCo->getVolt();
    // The common voltage cancels, leaving A1 - A2 and B1 - B2.
    const int a = phase((m_pinA1->getVolt() - common) - (m_pinA2->getVolt() - common));
    const int b = phase((m_pinB1->getVolt() - common) - (m_pinB2->getVolt() - common));
    const int now = static_cast<int>(m_state);
    int move;
    if (a == 0 && b == 0) {
        // An odd half step drops to the even one below (5 gives 4); an even one stays.
        move = now / 2 * 2 - now;
    } else {
        move = target_state(a, b) - now;
        // Exactly 4 either way is left, so from 3 to A-B+ (-1) the move is -4.
        if (move > kHalfSteps / 2)
            move -= kHalfSteps;
        else if (move < -kHalfSteps / 2)
            move += kHalfSteps;
    }
    int next = now + move;
    if (next < 0)
        next += kHalfSteps;
    else if (next >= kHalfSteps)
        next -= kHalfSteps;
    m_state = static_cast<HalfStep>(next);
    // At most 4 x 720 = 2880 a move, so one correction below keeps the position within 0 ... 5760.
    m_position += move * m_halfStep;
    if (m_position < 0)
        m_position += kTurn;
    else if (m_position > kTurn)  // exactly a full turn stays (linked value 0): kept on purpose
        m_position -= kTurn;
}

void Stepper::updateStep()
{
    // Position 0 gives 1000, 1440 gives 750.
    const double value = (kTurn - m_position) * 1000.0 / kTurn;
    sendLinkedValue(value);
    if (!takeChanged())
        return;
    const double ohms = m_resistance.load();
    for (eResistor* coil : {&m_coilA1, &m_coilA2, &m_coilB1, &m_coilB2})
        coil->setRes(ohms);
}

ITEM_CLASS(Stepper, "Stepper")
