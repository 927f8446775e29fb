#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;

// A 1-wire thermometer of the DS18B20 kind on its open-collector data line
// "<id>-inPin": a slave state machine driven by the edges of the line
// (against 2.5 V) and by its own events.
//
// The master's lows, timed at their rising edge:
//   longer than 205 us      reset: presence pulse (80 us low, 20 us after
//                           the rise) in any state, then a ROM command;
//   longer than 30 us       a written 0;
//   shorter than 15 us      a written 1, or a read slot while the device
//                           sends (it answers a 0 by holding the line low
//                           for 25 us, 1 us after the rise);
//   15 to 30 us             ignored.
// While it drives the line the device watches no edges.
//
// States (State below): idle (waits for a reset), ROM command, function
// command, Search ROM, Match ROM, Write Scratchpad, busy (conversion, copy
// or recall; read slots read 0 until the busy time ends, 1 afterwards; the
// state holds until the next reset).
//
// ROM commands 33 (read), 55 (match), CC (skip), F0 (search); function
// commands 44 (convert), 48 (copy), 4E (write), B4 (power supply: nothing),
// B8 (recall), BE (read). Anything else prints a warning and goes idle,
// Alarm Search (EC) included: no temperature alarm is modelled, so the
// alarm flag is cleared at every start and nothing raises it.
//
// The ROM code is 28, four serial bytes drawn from the thermometer's own
// generator (seeded per instance, so two thermometers differ), 00 00 and the
// CRC-8. The EEPROM copy starts with the power-on TH, TL and configuration.
//
// Threads: the element operations run on the step thread. "ROM" and "Temp"
// are set by the host and read by the step: both are atomics ("Temp"
// reaches the scratchpad at the next Convert T). "TempInc" is stored for
// the host only. The scratchpad and the protocol state belong to the step.
class Ds18b20 : public Component, public eElement
{
public:
    static constexpr std::size_t kScratchpadSize = 9;
    using Scratchpad = std::array<std::uint8_t, kScratchpadSize>;

    // The protocol states, in the device's own order.
    enum class State {
        Idle,             // only a reset counts
        RomCommand,       // the next byte is a ROM command
        FunctionCommand,  // the next byte is a function command
        SearchRom,        // offering ROM bit pairs, taking directions
        MatchRom,         // comparing 64 written bits with the ROM code
        WriteScratchpad,  // taking TH, TL and the configuration
        Busy,             // converting, copying or recalling
    };

    Ds18b20(std::string type, std::string id);
    ~Ds18b20() override;

    // Idle, the line released and watched.
    void stamp() override;
    // Times the master's lows.
    void voltChanged() override;
    // Starts or ends a pull of the line.
    void runEvent() override;

    // The 8 ROM bytes as upper-case hex, each followed by one blank.
    std::string getRomText() const;
    // Up to 8 words of hex (a "0x" prefix taken), each setting the low 8
    // bits of its ROM byte; a word that is no number or out of range prints
    // a line and leaves its byte. The CRC byte is taken as written.
    void setRomText(std::string text);
    double getTemp() const { return m_temp.load(); }
    // A temperature that is not finite is refused.
    bool setTemp(double celsius);
    double getTempInc() const { return m_tempInc; }
    void setTempInc(double inc) { m_tempInc = inc; }

    // The ROM code, byte 0 (the family code) lowest.
    std::uint64_t getRom() const { return m_rom.load(); }
    State getState() const { return m_state; }

    // The start of an Alarm Search: with the alarm flag raised, a search
    // like Search ROM; otherwise idle. No command byte leads here.
    void alarmSearch();
    bool getAlarm() const { return m_alarm; }
    void setAlarm(bool alarm) { m_alarm = alarm; }
    const Scratchpad& getScratchpad() const { return m_scratchpad; }

    // The 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, reflected, initial 0).
    static std::uint8_t crc8(const std::uint8_t* bytes, std::size_t count);
    // The scratchpad reading of a temperature: |t| x 16 to the nearest
    // integer (halves away from zero), negated below 0, its low 16 bits.
    static std::uint16_t temperatureCount(double celsius);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Pulls the line low for `hold` after `delay` (microseconds).
    void pullLow(std::uint64_t delay, std::uint64_t hold);
    // Sends the bits 0 ... lastBit of the byte in the next read slots.
    void sendBits(std::uint8_t byte, std::uint8_t lastBit);
    void sendBit();
    void nextByte();
    // A written bit (its value already in rxByte) ends a unit or counts on.
    void takeBit();
    // A written bit that differs from the ROM code during Match ROM.
    void noMatch();
    void dataReceived();
    void romCommand(std::uint8_t command);
    void command(std::uint8_t command);
    void readRom();
    // Offers ROM bit 0 and its complement, then takes the direction.
    void startSearch();
    void searchNext();
    bool getRomBit(std::uint64_t index) const;
    void convertTemp();
    void readScratchpad();
    void scratchpadCrc();
    void busyFor(std::uint64_t ps);

    // Step thread only.
    State m_state = State::Idle;
    std::uint8_t m_lastCommand = 0;
    bool m_lineWasHigh = false;
    bool m_sending = false;
    bool m_pullPending = false;
    bool m_searchBit = false;
    bool m_alarm = false;
    std::uint64_t m_fallTime = 0;
    std::uint64_t m_busyUntil = 0;
    std::uint8_t m_rxByte = 0;
    std::uint8_t m_txByte = 0;
    std::uint8_t m_lastBit = 7;
    std::uint8_t m_searchIndex = 0;
    std::uint64_t m_bitCount = 0;
    std::uint64_t m_holdTime = 0;
    int m_writeIndex = 0;
    Scratchpad m_scratchpad;
    std::array<std::uint8_t, 3> m_eeprom;
    // Bytes to send, the next one last.
    std::vector<std::uint8_t> m_outBytes;

    std::atomic<double> m_temp{22.0};
    std::atomic<std::uint64_t> m_rom{0};
    double m_tempInc = 0.5;
    IoPin* m_pinData = nullptr;
};
