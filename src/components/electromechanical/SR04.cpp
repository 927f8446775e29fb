/*
 * Works as an ultrasonic sensor driven by two events. stamp watches the trigger node, so
 * voltChanged sees every trigger edge. A falling edge at least 10 us after the rising edge takes
 * the distance from the input pin and schedules an event 200 us later. The first runEvent raises
 * the echo and schedules the second one, which lowers it. All times are simulated picoseconds.
 */
#include "components/electromechanical/SR04.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"

namespace {

// Simulated times in ps.
constexpr std::uint64_t kMicrosecond = 1000000;
constexpr std::uint64_t kMinTrigger = 10 * kMicrosecond;
constexpr std::uint64_t kEchoDelay = 200 * kMicrosecond;

constexpr double kLineThreshold = 2.5;

std::uint64_t sim_time()
{
    Simulator* sim = Simulator::self();
    return sim ? sim->getSimTime() : 0;
}

}  // namespace

SR04::SR04(std::string type, std::string id) : Component(std::move(type), id), eElement(id)
{
    m_pin.resize(5);
    m_pin[0] = m_inPin = new Pin(id + "-inpin", 0, this);
    m_pin[1] = new Pin(id + "-vccpin", 0, this);
    m_pin[1]->setUnused(true);
    m_pin[2] = new Pin(id + "-gndpin", 0, this);
    m_pin[2]->setUnused(true);
    m_pin[3] = m_trigPin = new Pin(id + "-trigpin", 0, this);
    m_pin[4] = m_echoPin = new IoPin(id + "-outpin", 0, this, IoPin::output);
    m_echoPin->setOutHighV(5);
    // Without a simulator, the rise time starts at 0.
    m_riseTime = sim_time();
}

SR04::~SR04() = default;

int SR04::echoLength(double volts)
{
    // Example: 1 V gives 1 x 2000 / 0.344 + 0.5 = 5814.45, so the echo is 5814 us.
    double length = volts * 2000 / 0.344 + 0.5;
    // Any comparison with a value that is not a number is false, so the negated test catches that
    // case together with lengths below the range.
    if (!(length >= kMinEcho))  // below the range, or not a number
        length = kMinEcho;
    else if (length > kMaxEcho)
        length = kMaxEcho;
    return static_cast<int>(length);
}

void SR04::initialize()
{
    m_trigWasHigh = false;
    m_riseTime = sim_time();
    m_echoLength = 0;
}

void SR04::stamp()
{
    m_trigPin->watchNode(this, true);
    // A run stopped during an echo left the pin at the high level.
    m_echoPin->setOutState(false);
}

void SR04::voltChanged()
{
    Simulator* sim = Simulator::self();
    const std::uint64_t now = sim->getSimTime();
    const bool high = m_trigPin->getVolt() > kLineThreshold;
    if (!m_trigWasHigh && high) {
        m_riseTime = now;
    } else if (m_trigWasHigh && !high && now - m_riseTime >= kMinTrigger) {
        m_echoLength = echoLength(m_inPin->getVolt());
        sim->addEvent(kEchoDelay, this);
    }
    m_trigWasHigh = high;
}

void SR04::runEvent()
{
    // A nonzero length marks the event that starts the echo, and zero marks the event that ends
    // it.
    if (m_echoLength != 0) {
        m_echoPin->scheduleState(true, 0);
        // The length is in microseconds and is scaled to picoseconds for the event delay.
        Simulator::self()->addEvent(static_cast<std::uint64_t>(m_echoLength) * kMicrosecond, this);
        m_echoLength = 0;
    } else {
        m_echoPin->scheduleState(false, 0);
    }
}

ITEM_CLASS(SR04, "SR04")
