/*
 * Emulates the sensor's single-wire answer. stamp and voltChanged time the master's low on the
 * data pin, and a long enough low switches the pin to open collector and hands control to
 * runEvent. runEvent is a state machine on two flags that, event by event, drives the response
 * pulses and the 40 bits of m_data, then returns the pin to listening. The frame is built by frame
 * in the constructor and again on every setModel.
 */
#include "components/electromechanical/Dht22.h"

#include <cmath>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"

namespace {

// Simulated times in ps.
constexpr std::uint64_t kMicrosecond = 1000000;
constexpr std::uint64_t kStartDht22 = 1000 * kMicrosecond;
constexpr std::uint64_t kStartDht11 = 18000 * kMicrosecond;
constexpr std::uint64_t kResponseDelay = 30 * kMicrosecond;
constexpr std::uint64_t kResponseLow = 80 * kMicrosecond;
constexpr std::uint64_t kResponseHigh = 80 * kMicrosecond;
constexpr std::uint64_t kBitLow = 50 * kMicrosecond;
constexpr std::uint64_t kOneHigh = 70 * kMicrosecond;
constexpr std::uint64_t kZeroHigh = 27 * kMicrosecond;

// The mask of bit 39, the first bit sent; runEvent shifts it right after each bit, so 40 bits go
// out before it reaches 0.
constexpr std::uint64_t kFirstBit = std::uint64_t{1} << 39;
constexpr double kLineThreshold = 2.5;

double cut_to_one_decimal(double value)
{
    // Cuts toward zero: 0.57 gives 0.5 and -0.57 gives -0.5.
    return std::trunc(value * 10) / 10;
}

}  // namespace

Dht22::Dht22(std::string type, std::string id)
    : Component(std::move(type), id), eElement(id), m_minStart(kStartDht22), m_data(frame(true))
{
    m_enumUids = {"DHT11", "DHT22"};
    m_enumNames = {"DHT11", "DHT22"};

    m_pin.resize(4);
    m_pin[0] = m_pinData = new IoPin(id + "-inPin", 0, this, IoPin::source);
    m_pinData->setOutHighV(5);
    const char* drawnOnly[] = {"-vccPin", "-gdnPin", "-ncPin"};
    for (std::size_t i = 0; i < 3; ++i) {
        m_pin[i + 1] = new Pin(id + drawnOnly[i], static_cast<int>(i + 1), this);
        m_pin[i + 1]->setUnused(true);
    }

    addPropGroup({"Main",
                  {new stringProp<Dht22>("DHT22", "Model", "", this, &Dht22::getModel, &Dht22::setModel, 2, "enum"),
                   new doubleProp<Dht22>("TempInc", "Temp. increment", "°C", this, &Dht22::getTempInc,
                                         &Dht22::setTempInc, 0, "double"),
                   new doubleProp<Dht22>("HumiInc", "Humid. increment", "_%", this, &Dht22::getHumiInc,
                                         &Dht22::setHumiInc, 0, "double")},
                  0});
}

Dht22::~Dht22() = default;

std::uint64_t Dht22::frame(bool dht22)
{
    std::uint64_t high;  // bits 39-24
    std::uint64_t low;   // bits 23-8
    if (dht22) {
        // DHT22 keeps tenths: 68.5 gives 685 (0x02AD) in bits 39-24 and 22.5 gives 225 in bits
        // 23-8, with 0x8000 marking a negative temperature.
        high = static_cast<std::uint64_t>(kHumidity * 10);
        low = static_cast<std::uint64_t>(std::abs(kTemperature) * 10);
        if (kTemperature < 0)
            low |= 0x8000;
    } else {
        // DHT11 keeps whole units in the upper byte of each field: 68 << 8 and 22 << 8.
        high = static_cast<std::uint64_t>(kHumidity) << 8;
        low = static_cast<std::uint64_t>(kTemperature) << 8;
    }
    // The checksum is the low 8 bits of the sum of the four data bytes; for the DHT22 frame 2 +
    // 173 + 0 + 225 = 400 gives 144.
    const std::uint64_t sum = (high >> 8) + (high & 0xFF) + (low >> 8) + (low & 0xFF);
    return high << 24 | low << 8 | (sum & 0xFF);
}

std::string Dht22::getModel() const
{
    return m_isDht22.load() ? "DHT22" : "DHT11";
}

void Dht22::setModel(std::string model)
{
    // Each value is its own atomic, stored one after another; the step reads the frame again at
    // every bit.
    const bool dht22 = model == "DHT22";
    m_minStart = dht22 ? kStartDht22 : kStartDht11;
    m_data = frame(dht22);
    m_isDht22 = dht22;
}

void Dht22::setTempInc(double inc)
{
    m_tempInc = cut_to_one_decimal(inc);
}

void Dht22::setHumiInc(double inc)
{
    m_humiInc = cut_to_one_decimal(inc);
}

void Dht22::stamp()
{
    m_sending = false;
    m_lineLow = false;
    // The line is taken as high, so the first fall is timed.
    m_lineWasHigh = true;
    m_pinData->setPinMode(IoPin::input);
    m_pinData->watchNode(this, true);
}

void Dht22::voltChanged()
{
    Simulator* sim = Simulator::self();
    const std::uint64_t now = sim->getSimTime();
    const bool high = m_pinData->getVolt() > kLineThreshold;
    // A DHT22 low of 1.2 ms (1.2e9 ps) passes the 1e9 ps minimum; a shorter low leaves the sensor
    // listening.
    if (m_lineWasHigh && !high) {
        m_fallTime = now;
    } else if (!m_lineWasHigh && high && now - m_fallTime > m_minStart.load()) {
        // A start signal: release the line and answer on our own events.
        m_pinData->setPinMode(IoPin::openCo);
        m_pinData->scheduleState(true, 0);
        // Watching stops so that the sensor's own drive is not timed as a master low.
        m_pinData->watchNode(this, false);
        sim->addEvent(kResponseDelay, this);
    }
    m_lineWasHigh = high;
}

void Dht22::runEvent()
{
    std::uint64_t next;
    // m_lineLow picks the next edge and m_sending the phase. Events go low for 80 us (response),
    // high for 80 us (sending set), then per bit low for 50 us and high for 70 or 27 us. After bit
    // 0 the mask is 0, so a last 50 us low is followed by the release below and no new event.
    if (!m_lineLow) {
        if (!m_sending) {
            m_bitMask = kFirstBit;
            next = kResponseLow;
        } else {
            next = kBitLow;
        }
        m_pinData->scheduleState(false, 0);
        m_lineLow = true;
    } else {
        m_pinData->scheduleState(true, 0);
        m_lineLow = false;
        if (!m_sending) {
            m_sending = true;
            next = kResponseHigh;
        } else if (m_bitMask != 0) {
            next = (m_data.load() & m_bitMask) ? kOneHigh : kZeroHigh;
            m_bitMask >>= 1;
        } else {
            // The frame is out: listen again.
            m_sending = false;
            m_pinData->setPinMode(IoPin::input);
            m_pinData->watchNode(this, true);
            return;
        }
    }
    Simulator::self()->addEvent(next, this);
}

ITEM_CLASS(Dht22, "Dht22")
