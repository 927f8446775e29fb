/*
 * Runs a 1-Wire slave on the data pin. voltChanged times each master low at its rise and sorts it
 * into reset, written 0, written 1 or read slot. The written bits feed takeBit and dataReceived,
 * which dispatch on m_state to the ROM and function command handlers. Replies are queued in
 * m_outBytes and sent one bit per read slot by sendBit, each 0 being a pull made by pullLow and
 * two runEvent calls. Conversion, copy and recall only set a busy deadline; no event marks its
 * end.
 */
#include "components/electromechanical/Ds18b20.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <iostream>
#include <random>
#include <sstream>

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace {

// Simulated times in ps.
constexpr std::uint64_t kMicrosecond = 1000000;
constexpr std::uint64_t kMillisecond = 1000 * kMicrosecond;
// A low longer than this, measured at its rise, is a reset in voltChanged whatever the state.
constexpr std::uint64_t kResetLow = 205 * kMicrosecond;
// Lows above kZeroLow are written 0s and those below kOneLow are written 1s or read slots; lows
// from 15 to 30 us are dropped.
constexpr std::uint64_t kZeroLow = 30 * kMicrosecond;
constexpr std::uint64_t kOneLow = 15 * kMicrosecond;
constexpr std::uint64_t kEepromBusy = 10 * kMillisecond;
// Conversion time by the resolution bits 5-6 of the configuration.
constexpr std::uint64_t kConversion[4] = {93750 * kMicrosecond, 187500 * kMicrosecond, 375 * kMillisecond,
                                          750 * kMillisecond};

// Pulls of the line, in microseconds: delay and length.
constexpr std::uint64_t kPresenceDelay = 20;
constexpr std::uint64_t kPresenceLow = 80;
constexpr std::uint64_t kZeroDelay = 1;
constexpr std::uint64_t kZeroAnswer = 25;
constexpr std::uint64_t kBusyDelay = 1;
constexpr std::uint64_t kBusyAnswer = 50;

constexpr double kLineThreshold = 2.5;
constexpr std::uint8_t kFamilyCode = 0x28;
// Reserved byte 6 is 0x01 where the chip holds 0x0C: kept on purpose.
constexpr Ds18b20::Scratchpad kPowerOnScratchpad = {0xFF, 0x07, 0x4B, 0x46, 0x7F, 0xFF, 0x01, 0x10, 0x2F};

// Byte 0 is the lowest byte of the 64-bit code, so index 1 gives bits 8-15.
std::uint8_t rom_byte(std::uint64_t rom, std::size_t index)
{
    return static_cast<std::uint8_t>(rom >> (8 * index));
}

std::uint64_t with_rom_byte(std::uint64_t rom, std::size_t index, std::uint8_t byte)
{
    const unsigned shift = static_cast<unsigned>(8 * index);
    // Clears the byte's 8 bits before or-ing in the new value; index 2, for example, uses shift
    // 16.
    return (rom & ~(std::uint64_t{0xFF} << shift)) | std::uint64_t{byte} << shift;
}

// The family code, four serial bytes from a generator of this thermometer's
// own, 00 00 and the CRC. The seed mixes the system's random source with a
// count of the thermometers made, so no two of them share a generator.
std::uint64_t make_rom()
{
    // Shared by all instances; fetch_add gives each call its own count, even across threads.
    static std::atomic<std::uint32_t> made{0};
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), made.fetch_add(1), static_cast<std::uint32_t>(clock),
                       static_cast<std::uint32_t>(clock >> 32)};
    std::mt19937 generator(seed);

    // Bytes 5 and 6 keep the zero of the initialiser, and the CRC over bytes 0-6 goes into byte 7.
    std::uint8_t bytes[8] = {kFamilyCode};
    for (std::size_t i = 1; i <= 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(generator());
    bytes[7] = Ds18b20::crc8(bytes, 7);
    std::uint64_t rom = 0;
    for (std::size_t i = 0; i < 8; ++i)
        rom = with_rom_byte(rom, i, bytes[i]);
    return rom;
}

std::uint64_t sim_time()
{
    return Simulator::self()->getSimTime();
}

}  // namespace

Ds18b20::Ds18b20(std::string type, std::string id)
    : Component(std::move(type), id),
      eElement(id),
      m_scratchpad(kPowerOnScratchpad),
      m_eeprom{kPowerOnScratchpad[2], kPowerOnScratchpad[3], kPowerOnScratchpad[4]},
      m_rom(make_rom())
{
    m_pin.resize(1);
    // The single pin, an open collector, is both m_pin[0] and m_pinData.
    m_pin[0] = m_pinData = new IoPin(id + "-inPin", 0, this, IoPin::openCo);

    addPropGroup(
        {"Main",
         {new stringProp<Ds18b20>("ROM", "ROM", "", this, &Ds18b20::getRomText, &Ds18b20::setRomText, 2, "string"),
          new doubleProp<Ds18b20>("Temp", "Temperature", "°C", this, &Ds18b20::getTemp, &Ds18b20::setTemp, 0, "double"),
          new doubleProp<Ds18b20>("TempInc", "Temp. increment", "°C", this, &Ds18b20::getTempInc, &Ds18b20::setTempInc,
                                  0, "double")},
         0});
}

Ds18b20::~Ds18b20() = default;

std::uint8_t Ds18b20::crc8(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Works low bit first: the low bit of crc xor data decides whether the shifted crc
            // takes the reflected polynomial 0x8C.
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

std::uint16_t Ds18b20::temperatureCount(double celsius)
{
    // The magnitude is a whole number: its remainder by 2^16 is exact and in
    // range whatever its size.
    const double magnitude = std::round(std::fabs(celsius) * 16);
    // 22.0 gives 352 (0x0160); -0.5 gives 8, then 0x10000 - 8 = 0xFFF8; -0.01 rounds to 0, and
    // 0x10000 - 0 wraps to 0 in the cast.
    const auto count = static_cast<std::uint16_t>(std::fmod(magnitude, 65536.0));
    return celsius < 0 ? static_cast<std::uint16_t>(0x10000 - count) : count;
}

std::string Ds18b20::getRomText() const
{
    const std::uint64_t rom = m_rom.load();
    std::string text;
    for (std::size_t i = 0; i < 8; ++i)
        text += to_hex_digits(rom_byte(rom, i)) + " ";
    return text;
}

void Ds18b20::setRomText(std::string text)
{
    // The loop starts from the present code, so fewer than 8 words leave the later bytes as they
    // were; the CRC is not recomputed.
    std::uint64_t rom = m_rom.load();
    std::istringstream words(text);
    std::string word;
    for (std::size_t i = 0; i < 8 && words >> word; ++i) {
        try {
            // Base 16 with & 0xFF, so "1FF" sets FF. stoi throws on a word with no leading hex
            // digit or a value beyond int, and that byte is then kept.
            rom = with_rom_byte(rom, i, static_cast<std::uint8_t>(std::stoi(word, nullptr, 16) & 0xFF));
        } catch (const std::exception&) {
            std::cerr << "Conversion error at index " << i << " for value: " << word << std::endl;
        }
    }
    m_rom = rom;
}

bool Ds18b20::setTemp(double celsius)
{
    if (!accept_finite(Component::getId(), "Temp", celsius))
        return false;
    m_temp = celsius;
    return true;
}

void Ds18b20::stamp()
{
    // With the line taken as low since time 0, the first rise seen is timed from 0 and counts as a
    // reset once more than 205 us have passed.
    m_lineWasHigh = false;
    m_sending = false;
    m_pullPending = false;
    m_fallTime = 0;
    m_rxByte = 0;
    m_lastBit = 7;
    m_alarm = false;
    m_pinData->setPinMode(IoPin::openCo);
    m_pinData->setOutState(true);
    m_pinData->watchNode(this, true);
    m_state = State::Idle;
}

void Ds18b20::pullLow(std::uint64_t delay, std::uint64_t hold)
{
    // Watching stops for the whole pull, so the device's own low is never taken as a master slot;
    // runEvent resumes it after the hold.
    m_pullPending = true;
    m_holdTime = hold * kMicrosecond;
    m_pinData->watchNode(this, false);
    Simulator::self()->addEvent(delay * kMicrosecond, this);
}

void Ds18b20::runEvent()
{
    // Each pull takes two events: the first, with the pull pending, drives the line low and
    // schedules the release after the hold; the second releases the line and watches again.
    if (m_pullPending) {
        m_pullPending = false;
        m_pinData->scheduleState(false, 0);
        Simulator::self()->addEvent(m_holdTime, this);
    } else {
        m_pinData->scheduleState(true, 0);
        m_pinData->watchNode(this, true);
    }
}

void Ds18b20::voltChanged()
{
    const bool high = m_pinData->getVolt() > kLineThreshold;
    const std::uint64_t now = sim_time();
    if (m_lineWasHigh && !high) {
        m_fallTime = now;
    } else if (!m_lineWasHigh && high) {
        const std::uint64_t low = now - m_fallTime;
        // Checked first, so a reset restarts the protocol from any state, Busy included, and
        // always gives a presence pulse.
        if (low > kResetLow) {
            m_rxByte = 0;
            m_sending = false;
            m_bitCount = 0;
            m_lastBit = 7;
            m_state = State::RomCommand;
            pullLow(kPresenceDelay, kPresenceLow);
        } else if (m_state == State::Idle) {
            // Idle: only a reset counts.
        } else if (low > kZeroLow) {
            // A written 0 is ignored while sending; in Match ROM a 0 where the ROM bit is 1 ends
            // the match.
            if (!m_sending) {
                if (m_state == State::MatchRom && getRomBit(m_bitCount))
                    noMatch();
                else
                    takeBit();
            }
        } else if (low < kOneLow) {
            if (m_state == State::Busy) {
                // Busy read slots answer 0 (pulled low for 50 us) until busyUntil; after that the
                // line is left high, which reads as 1.
                if (now < m_busyUntil)
                    pullLow(kBusyDelay, kBusyAnswer);
            } else if (m_sending) {
                sendBit();
            } else if (m_state == State::MatchRom && !getRomBit(m_bitCount)) {
                noMatch();
            } else {
                // Only the first 8 bits build rxByte; Match ROM counts up to 64 bits without
                // storing them.
                if (m_bitCount < 8)
                    m_rxByte = static_cast<std::uint8_t>(m_rxByte | 1u << m_bitCount);
                takeBit();
            }
        }
    }
    m_lineWasHigh = high;
}

void Ds18b20::takeBit()
{
    // A unit is lastBit + 1 bits: 8 for a byte, 64 for Match ROM (lastBit 63) and 1 for a search
    // direction (lastBit 0).
    if (m_bitCount == m_lastBit) {
        m_bitCount = 0;
        m_lastBit = 7;
        dataReceived();
        m_rxByte = 0;
    } else {
        ++m_bitCount;
    }
}

void Ds18b20::noMatch()
{
    m_state = State::Idle;
    m_rxByte = 0;
    m_bitCount = 0;
    m_lastBit = 7;
}

bool Ds18b20::getRomBit(std::uint64_t index) const
{
    // Indexes 64 and above read as 0.
    return index < 64 && ((m_rom.load() >> index) & 1) != 0;
}

void Ds18b20::sendBits(std::uint8_t byte, std::uint8_t lastBit)
{
    m_txByte = byte;
    m_bitCount = 0;
    m_lastBit = lastBit;
    m_sending = true;
}

void Ds18b20::sendBit()
{
    // Only a 0 bit needs a pull; for a 1 the line is left to the master's short low.
    if (((m_txByte >> m_bitCount) & 1) == 0)
        pullLow(kZeroDelay, kZeroAnswer);
    if (m_bitCount < m_lastBit) {
        ++m_bitCount;
        return;
    }
    m_sending = false;
    m_bitCount = 0;
    if (m_state == State::SearchRom)
        m_lastBit = 0;  // the master's direction bit comes next
    else
        nextByte();
}

void Ds18b20::nextByte()
{
    // m_outBytes holds the bytes in reverse, so back() is the byte in flight: it is popped and the
    // new back() is sent.
    if (!m_outBytes.empty())
        m_outBytes.pop_back();
    if (!m_outBytes.empty()) {
        sendBits(m_outBytes.back(), 7);
    } else if (m_state == State::RomCommand) {
        m_state = State::FunctionCommand;  // Read ROM done: a function command comes next
    } else if (m_state == State::FunctionCommand) {
        m_state = State::Idle;  // Read Scratchpad done
    }
}

void Ds18b20::dataReceived()
{
    switch (m_state) {
    case State::Idle:
        break;
    case State::RomCommand:
        romCommand(m_rxByte);
        break;
    case State::FunctionCommand:
        command(m_rxByte);
        break;
    case State::SearchRom:  // the master's direction bit
        // After 64 directions the search ends and the device goes idle. A direction equal to its
        // own bit keeps it in the search; the other deselects it until the next reset.
        if (++m_searchIndex == 64) {
            m_state = State::Idle;
            m_lastBit = 7;
        } else if ((m_rxByte != 0) == m_searchBit) {
            searchNext();
        } else {
            m_state = State::Idle;
        }
        break;
    case State::MatchRom:  // all 64 bits matched
        m_state = State::FunctionCommand;
        m_rxByte = 0;
        m_bitCount = 0;
        m_lastBit = 7;
        break;
    case State::WriteScratchpad:
        // Bytes 2, 3 and 4 (TH, TL, configuration) are taken in turn; after byte 4 the CRC is
        // redone and the device goes idle.
        if (m_lastCommand != 0x4E)
            break;
        m_scratchpad[static_cast<std::size_t>(m_writeIndex)] = m_rxByte;
        if (m_writeIndex == 4) {
            scratchpadCrc();
            m_state = State::Idle;
        } else {
            ++m_writeIndex;
        }
        break;
    case State::Busy:  // written 0s still count while busy; the byte they make has no use
        std::cout << "Ds18b20::dataReceived  :  ERROR" << std::endl;
        break;
    }
}

void Ds18b20::romCommand(std::uint8_t command)
{
    switch (command) {
    case 0x33:
        readRom();
        break;
    case 0x55:
        // lastBit 63 makes takeBit gather 64 written bits before dataReceived.
        m_lastBit = 63;
        m_state = State::MatchRom;
        break;
    case 0xCC:
        m_state = State::FunctionCommand;
        break;
    case 0xF0:
        startSearch();
        break;
    default:
        m_state = State::Idle;
        std::cout << "Ds18b20::command : Warning: ROM command Not implemented" << std::endl;
        break;
    }
    // Stored for every command, unknown ones too; the Write Scratchpad case checks it.
    m_lastCommand = command;
}

void Ds18b20::command(std::uint8_t command)
{
    switch (command) {
    case 0x44:
        convertTemp();
        break;
    case 0x48:
        // Copy: scratchpad bytes 2-4 go into the EEPROM copy, then the device is busy for 10 ms.
        for (std::size_t i = 0; i < 3; ++i)
            m_eeprom[i] = m_scratchpad[i + 2];
        busyFor(kEepromBusy);
        break;
    case 0x4E:
        m_writeIndex = 2;
        m_state = State::WriteScratchpad;
        break;
    case 0xB4:
        // Powered from its supply pin: the line stays released. The state
        // stays too, so the master's read slots count as written 1s and make
        // the unknown command FF: kept on purpose.
        break;
    case 0xB8:
        // Recall: the stored bytes go back into the scratchpad, the CRC is redone, then the device
        // is busy for 10 ms.
        for (std::size_t i = 0; i < 3; ++i)
            m_scratchpad[i + 2] = m_eeprom[i];
        scratchpadCrc();
        busyFor(kEepromBusy);
        break;
    case 0xBE:
        readScratchpad();
        break;
    default:
        m_state = State::Idle;
        std::cout << "Ds18b20::command : Warning: Function command Not implemented" << std::endl;
        break;
    }
    m_lastCommand = command;
}

void Ds18b20::readRom()
{
    const std::uint64_t rom = m_rom.load();
    m_outBytes.clear();
    // Pushed from byte 7 down, so byte 0, the family code, is at back() and goes out first, low
    // bit first.
    for (std::size_t i = 8; i-- > 0;)
        m_outBytes.push_back(rom_byte(rom, i));
    sendBits(m_outBytes.back(), 7);
}

void Ds18b20::readScratchpad()
{
    // Reversed for the same reason: byte 0 goes first and byte 8, the CRC, last.
    m_outBytes.assign(m_scratchpad.rbegin(), m_scratchpad.rend());
    sendBits(m_outBytes.back(), 7);
}

void Ds18b20::alarmSearch()
{
    if (m_alarm)
        startSearch();
    else
        m_state = State::Idle;
}

void Ds18b20::startSearch()
{
    m_state = State::SearchRom;
    m_searchIndex = 0;
    searchNext();
}

// Offers the ROM bit at the search index and its complement, then takes the
// master's direction.
void Ds18b20::searchNext()
{
    m_searchBit = getRomBit(m_searchIndex);
    // ROM bit 1 gives byte 1, sent as 1 then 0; ROM bit 0 gives byte 2, sent as 0 then 1: the bit,
    // then its complement.
    sendBits(m_searchBit ? 1 : 2, 1);
}

void Ds18b20::convertTemp()
{
    const std::uint16_t count = temperatureCount(m_temp.load());
    // The low byte of the count goes to byte 0 and the high byte to byte 1, so 22.0 puts 0x60 and
    // 0x01.
    m_scratchpad[0] = static_cast<std::uint8_t>(count & 0xFF);
    m_scratchpad[1] = static_cast<std::uint8_t>(count >> 8);
    scratchpadCrc();
    // Configuration bits 5-6 pick the conversion time: 0 gives 93.75 ms and 3 gives 750 ms.
    busyFor(kConversion[(m_scratchpad[4] >> 5) & 3]);
}

void Ds18b20::scratchpadCrc()
{
    m_scratchpad[8] = crc8(m_scratchpad.data(), 8);
}

void Ds18b20::busyFor(std::uint64_t ps)
{
    // Busy holds until the next reset; busyUntil only decides what the read slots answer.
    m_busyUntil = sim_time() + ps;
    m_state = State::Busy;
}

ITEM_CLASS(Ds18b20, "DS18B20")
