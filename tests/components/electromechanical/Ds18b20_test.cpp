// The 1-wire thermometer in a test circuit: its line pulled up by 4.7 kOhm
// to a 5 V rail and a scripted bus master that pulls the line low and lets
// it go at given simulated times and reads the line in its read slots.
// Resets and presence pulses, the time slots and their boundaries, the ROM
// and function commands, the search, the messages and the ROM text.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedLine.h"
#include "common/TestNames.h"
#include "components/electromechanical/Ds18b20.h"
#include "utils/utils.h"

// Failures and traces name the protocol state.
std::ostream& operator<<(std::ostream& out, Ds18b20::State state)
{
    static const char* const names[] = {
        "Idle", "RomCommand", "FunctionCommand", "SearchRom", "MatchRom", "WriteScratchpad", "Busy"};
    return out << names[static_cast<int>(state)];
}

namespace {

using State = Ds18b20::State;

using namespace part_test;
using namespace line_test;
using Bytes = std::vector<std::uint8_t>;
using Edges = std::vector<std::pair<std::uint64_t, bool>>;

const Bytes kPowerOn = {0xFF, 0x07, 0x4B, 0x46, 0x7F, 0xFF, 0x01, 0x10, 0x2F};

// The master's side of the bus, written ahead as a script on the line:
// every call appends its slots after the previous ones.
class BusMaster
{
public:
    explicit BusMaster(ScriptedLine& line, std::uint64_t start = 100 * kUs) : m_line(line), m_time(start) {}

    // A low of `low`, then `gap` with the line released.
    void pulse(std::uint64_t low, std::uint64_t gap = 70 * kUs)
    {
        m_line.pulse(m_time, low);
        m_lastRelease = m_time + low;
        m_time = m_lastRelease + gap;
    }
    // A reset (480 us low) and the 480 us of the presence answer; returns
    // the time of the release.
    std::uint64_t reset(std::uint64_t low = 480 * kUs)
    {
        const std::uint64_t release = m_time + low;
        pulse(low, 480 * kUs);
        return release;
    }
    void writeBit(bool one)
    {
        if (one)
            pulse(6 * kUs, 64 * kUs);
        else
            pulse(60 * kUs, 10 * kUs);
    }
    // Bits 0 ... count - 1 of the value, the lowest first.
    void writeBits(std::uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            writeBit(((value >> i) & 1) != 0);
    }
    void write(const Bytes& bytes)
    {
        for (std::uint8_t byte : bytes)
            writeBits(byte, 8);
    }
    // Read slots: 3 us low, the line read 10 us after the release. Returns
    // the times the line is read.
    std::vector<std::uint64_t> readSlots(int count)
    {
        std::vector<std::uint64_t> times;
        for (int i = 0; i < count; ++i) {
            times.push_back(m_time + 13 * kUs);
            pulse(3 * kUs, 67 * kUs);
        }
        return times;
    }
    void wait(std::uint64_t time) { m_time += time; }
    // Goes on from `time` when that is later.
    void moveTo(std::uint64_t time) { m_time = std::max(m_time, time); }
    std::uint64_t time() const { return m_time; }
    // The release of the last low (where a written bit is taken).
    std::uint64_t lastRelease() const { return m_lastRelease; }

    // The levels the line had at the times.
    std::vector<bool> bits(const std::vector<std::uint64_t>& times) const
    {
        std::vector<bool> levels;
        for (std::uint64_t t : times)
            levels.push_back(m_line.levelAt(t));
        return levels;
    }
    // The bytes read in the slots, the lowest bit first.
    Bytes bytes(const std::vector<std::uint64_t>& times) const
    {
        const std::vector<bool> levels = bits(times);
        Bytes result(levels.size() / 8, 0);
        for (std::size_t i = 0; i < result.size() * 8; ++i)
            result[i / 8] = static_cast<std::uint8_t>(result[i / 8] | (levels[i] ? 1 : 0) << (i % 8));
        return result;
    }

private:
    ScriptedLine& m_line;
    std::uint64_t m_time;
    std::uint64_t m_lastRelease = 0;
};

// DS18B20-1 on a 4.7 kOhm pull-up from a 5 V rail, with the master on the
// line; 1 ms step windows (the events keep their own times).
class WireRig
{
public:
    explicit WireRig(const std::string& more = "", const std::vector<std::string>& onLine = {})
        : c(item("DS18B20", "DS18B20-1") + item("Rail", "Rail-1", {{"Voltage", "5"}})
                + item("Resistor", "R-1", {{"Resistance", "4.7 k"}}) + wire("Rail-1-outnod", "R-1-lPin") + more
                + line_text("ow", with(onLine, {"R-1-rPin", "DS18B20-1-inPin"})),
            "reaStep=\"1000000000\""),
          line(line_on(c, "ow", "Master-1", IoPin::openCo)),
          bus(*line)
    {
        ds = c.get<Ds18b20>("DS18B20-1");
    }

    static std::vector<std::string> with(std::vector<std::string> more, const std::vector<std::string>& pins)
    {
        more.insert(more.end(), pins.begin(), pins.end());
        return more;
    }

    // Starts the run (once) and runs it past the script, which goes on
    // from there; returns what the run wrote to standard output.
    std::string run()
    {
        if (c.sim()->simState() != Simulator::kRunning)
            c.start();
        const std::string out = run_until(c, bus.time() + 1 * kMs);
        bus.moveTo(c.sim()->getSimTime() + 100 * kUs);
        return out;
    }

    // The presence pulse after a reset released at `release`: low from 20 us
    // to 100 us after it, and nothing else up to 480 us.
    void expectPresence(std::uint64_t release) const
    {
        Edges edges;
        for (const auto& edge : line->edgesAfter(release))
            if (edge.first < release + 480 * kUs)
                edges.push_back(edge);
        EXPECT_EQ(edges, (Edges{{release + 20 * kUs, false}, {release + 100 * kUs, true}}));
    }
    void expectNoPresence(std::uint64_t release) const
    {
        for (const auto& edge : line->edgesAfter(release))
            EXPECT_GE(edge.first, release + 480 * kUs) << "an edge at " << edge.first;
    }

    // Reset, Skip ROM and Read Scratchpad; returns the read times.
    std::vector<std::uint64_t> readScratchpad()
    {
        bus.reset();
        bus.write({0xCC, 0xBE});
        return bus.readSlots(72);
    }

    PartCircuit c;
    std::unique_ptr<ScriptedLine> line;  // goes before the circuit
    BusMaster bus;
    Ds18b20* ds = nullptr;
};

Bytes rom_bytes(std::uint64_t rom)
{
    Bytes bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(rom >> (8 * i)));
    return bytes;
}

Bytes with_crc(Bytes bytes)
{
    bytes.push_back(Ds18b20::crc8(bytes.data(), bytes.size()));
    return bytes;
}

TEST(Ds18b20, PinRomAndProperties)
{
    WireRig rig;
    ASSERT_EQ(rig.ds->getPins().size(), 1u);
    auto* pin = dynamic_cast<IoPin*>(rig.ds->getPins()[0]);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->getId(), "DS18B20-1-inPin");
    EXPECT_EQ(pin->getPinMode(), IoPin::openCo);

    const Bytes rom = rom_bytes(rig.ds->getRom());
    EXPECT_EQ(rom[0], 0x28);
    EXPECT_EQ(rom[5], 0);
    EXPECT_EQ(rom[6], 0);
    EXPECT_EQ(rom[7], Ds18b20::crc8(rom.data(), 7));
    std::string text;
    for (std::uint8_t byte : rom)
        text += to_hex_digits(byte) + " ";
    EXPECT_EQ(rig.c.prop("DS18B20-1", "ROM"), text);

    EXPECT_DOUBLE_EQ(rig.ds->getTemp(), 22);
    EXPECT_DOUBLE_EQ(rig.ds->getTempInc(), 0.5);
    EXPECT_EQ(rig.ds->getScratchpad(), (Ds18b20::Scratchpad{0xFF, 0x07, 0x4B, 0x46, 0x7F, 0xFF, 0x01, 0x10, 0x2F}));

    StderrCapture err;
    EXPECT_FALSE(rig.c.set("DS18B20-1", "Temp", "inf"));
    EXPECT_FALSE(rig.ds->setTemp(std::nan("")));
    EXPECT_DOUBLE_EQ(rig.ds->getTemp(), 22);
    EXPECT_EQ(err.text(),
              "Error: DS18B20-1 Temp: \"inf\" is not a finite number\n"
              "Error: DS18B20-1 Temp: \"nan\" is not a finite number\n");
    EXPECT_TRUE(rig.c.set("DS18B20-1", "Temp", "-10.125"));
    EXPECT_DOUBLE_EQ(rig.ds->getTemp(), -10.125);
}

TEST(Ds18b20, CrcAndTemperatureCount)
{
    const std::string check = "123456789";
    EXPECT_EQ(Ds18b20::crc8(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xA1);
    EXPECT_EQ(Ds18b20::crc8(kPowerOn.data(), 8), 0x2F);
    const Bytes rom = {0x28, 1, 2, 3, 4, 0, 0};
    EXPECT_EQ(Ds18b20::crc8(rom.data(), rom.size()), 0xBC);

    // Halves away from zero, no clamp, the low 16 bits of any count.
    const std::vector<std::pair<double, std::uint16_t>> counts = {
        {22, 0x0160},         {-10.125, 0xFF5E},    {0.03125, 0x0001}, {-0.03125, 0xFFFF},
        {0.0312, 0x0000},     {125, 0x07D0},        {-55, 0xFC90},     {4096, 0x0000},
        {-4096.0625, 0xFFFF}, {3000.03125, 0xBB81}, {1e30, 0x0000},    {-1e300, 0x0000},
    };
    for (const auto& [celsius, count] : counts)
        EXPECT_EQ(Ds18b20::temperatureCount(celsius), count) << celsius;
}

TEST(Ds18b20, RomText)
{
    WireRig rig;
    ASSERT_TRUE(rig.c.set("DS18B20-1", "ROM", "28 1 2 3 4 0 0 BC"));
    EXPECT_EQ(rig.c.prop("DS18B20-1", "ROM"), "28 1 2 3 4 0 0 BC ");
    EXPECT_EQ(rig.ds->getRom(), 0xBC00000403020128u);

    struct Case
    {
        const char* text;
        std::uint64_t rom;
        const char* errors;
    };
    const Case cases[] = {
        {"28 zz 3", 0xBC00000403030128u, "Conversion error at index 1 for value: zz\n"},
        {"1FF", 0xBC000004030201FFu, ""},
        {"0x28 0X7f", 0xBC00000403027F28u, ""},
        {"  A\tb\n c ", 0xBC000004030C0B0Au, ""},
        {"1 2 3 4 5 6 7 8 9", 0x0807060504030201u, ""},
        {"ff 99999999999 -2", 0xBC00000403FE01FFu, "Conversion error at index 1 for value: 99999999999\n"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(rig.c.set("DS18B20-1", "ROM", "28 1 2 3 4 0 0 BC"));
        StderrCapture err;
        EXPECT_TRUE(rig.c.set("DS18B20-1", "ROM", k.text)) << k.text;
        EXPECT_EQ(rig.ds->getRom(), k.rom) << k.text;
        EXPECT_EQ(err.text(), k.errors) << k.text;
    }
}

TEST(Ds18b20, TwoThermometersHaveTheirOwnRomCodes)
{
    PartCircuit c(item("DS18B20", "DS18B20-1") + item("DS18B20", "DS18B20-2") + item("DS18B20", "DS18B20-3"));
    const std::uint64_t codes[] = {c.get<Ds18b20>("DS18B20-1")->getRom(), c.get<Ds18b20>("DS18B20-2")->getRom(),
                                   c.get<Ds18b20>("DS18B20-3")->getRom()};
    EXPECT_NE(codes[0], codes[1]);
    EXPECT_NE(codes[0], codes[2]);
    EXPECT_NE(codes[1], codes[2]);
    for (std::uint64_t code : codes) {
        const Bytes rom = rom_bytes(code);
        EXPECT_EQ(rom[0], 0x28);
        EXPECT_EQ(rom[7], Ds18b20::crc8(rom.data(), 7));
    }
}

// Each state is reached, then left by a reset: the presence pulse comes in
// every one of them.
TEST(Ds18b20, ResetAndPresenceInEveryState)
{
    const std::vector<std::pair<State, Bytes>> states = {
        {State::Idle, {}},           {State::RomCommand, {}},   {State::FunctionCommand, {0xCC}},
        {State::SearchRom, {0xF0}},  {State::MatchRom, {0x55}}, {State::WriteScratchpad, {0xCC, 0x4E}},
        {State::Busy, {0xCC, 0x44}},
    };
    for (const auto& [state, bytes] : states) {
        SCOPED_TRACE(state);
        WireRig rig;
        std::uint64_t first = 0;
        if (state != State::Idle) {
            first = rig.bus.reset();
            rig.bus.write(bytes);
        }
        rig.run();
        if (state != State::Idle)
            rig.expectPresence(first);
        EXPECT_EQ(rig.ds->getState(), state);
        const std::uint64_t release = rig.bus.reset();
        rig.run();
        rig.expectPresence(release);
        EXPECT_EQ(rig.ds->getState(), State::RomCommand);
    }
}

// The length of a low decides, after a reset: a reset (presence), a written
// 0, a written 1, or nothing. The first bit of the next command comes from
// it when it counts: CC and BE (or 33, which reads the ROM) then show
// whether it did.
TEST(Ds18b20, LowLengthBoundaries)
{
    enum Kind { Reset, Zero, One, Ignored };
    const std::vector<std::pair<std::uint64_t, Kind>> cases = {
        {205 * kUs, Zero},   {205 * kUs + 1, Reset}, {30 * kUs, Ignored}, {30 * kUs + 1, Zero},
        {15 * kUs, Ignored}, {15 * kUs - 1, One},    {20 * kUs, Ignored},
    };
    for (const auto& [low, kind] : cases) {
        SCOPED_TRACE(low);
        WireRig rig;
        rig.bus.reset();
        const std::uint64_t release = rig.bus.time() + low;
        rig.bus.pulse(low, 480 * kUs);
        std::vector<std::uint64_t> slots;
        if (kind == One) {
            rig.bus.writeBits(0x33 >> 1, 7);  // Read ROM, its first 1 already written
            slots = rig.bus.readSlots(64);
        } else {
            if (kind == Zero)
                rig.bus.writeBits(0xCC >> 1, 7);
            else
                rig.bus.write({0xCC});
            rig.bus.write({0xBE});
            slots = rig.bus.readSlots(72);
        }
        rig.run();
        if (kind == Reset)
            rig.expectPresence(release);
        else
            rig.expectNoPresence(release);
        EXPECT_EQ(rig.bus.bytes(slots), kind == One ? rom_bytes(rig.ds->getRom()) : kPowerOn);
    }
}

// Read ROM sends 28, the serial, 00 00 and the CRC, then the device takes a
// function command without a new reset.
TEST(Ds18b20, ReadRomThenAFunctionCommand)
{
    WireRig rig;
    rig.bus.reset();
    rig.bus.write({0x33});
    const std::vector<std::uint64_t> rom = rig.bus.readSlots(64);
    rig.bus.write({0xBE});
    const std::vector<std::uint64_t> pad = rig.bus.readSlots(72);
    rig.run();
    EXPECT_EQ(rig.bus.bytes(rom), rom_bytes(rig.ds->getRom()));
    EXPECT_EQ(rig.bus.bytes(pad), kPowerOn);
    EXPECT_EQ(rig.ds->getState(), State::Idle);
    // Each 0 is held for 25 us, 1 us after the release of the slot.
    const std::vector<bool> bits = rig.bus.bits(pad);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i])
            continue;
        const std::uint64_t release = pad[i] - 10 * kUs;
        Edges edges = rig.line->edgesAfter(release);
        edges.resize(2);
        EXPECT_EQ(edges, (Edges{{release + 1 * kUs, false}, {release + 26 * kUs, true}})) << i;
        break;
    }
}

// Convert T at 22 degrees: read slots read 0 for the 750 ms of the
// conversion (the configuration's resolution), 1 afterwards; the reading
// 60 01 and a new CRC are in the scratchpad.
TEST(Ds18b20, ConvertTBusyTimeAndReading)
{
    WireRig rig;
    rig.bus.reset();
    rig.bus.write({0xCC, 0x44});
    const std::uint64_t converted = rig.bus.lastRelease();
    rig.bus.wait(740 * kMs);
    const std::vector<std::uint64_t> busy = rig.bus.readSlots(1);
    // The first slot released exactly at the end.
    rig.bus.moveTo(converted + 750 * kMs - 3 * kUs);
    const std::vector<std::uint64_t> done = rig.bus.readSlots(2);
    const std::vector<std::uint64_t> pad = rig.readScratchpad();
    rig.run();
    EXPECT_EQ(rig.bus.bits(busy), std::vector<bool>{false});
    EXPECT_EQ(rig.bus.bits(done), (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.bus.bytes(pad), with_crc({0x60, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x01, 0x10}));
    // Busy slots are answered with a 50 us low, 1 us after their release.
    const std::uint64_t release = busy[0] - 10 * kUs;
    EXPECT_EQ(rig.line->edgesAfter(release).front(), std::make_pair(release + 1 * kUs, false));
    EXPECT_EQ(rig.line->edgesAfter(release)[1], std::make_pair(release + 51 * kUs, true));
}

// Write Scratchpad 4B 46 1F: the lowest resolution converts in 93.75 ms;
// the CRC follows the new bytes. Temperatures reach the scratchpad at the
// next Convert T.
TEST(Ds18b20, WriteScratchpadSetsTheConversionTime)
{
    WireRig rig;
    rig.bus.reset();
    rig.bus.write({0xCC, 0x4E, 0x4B, 0x46, 0x1F});
    const std::vector<std::uint64_t> written = rig.readScratchpad();
    rig.bus.reset();
    rig.bus.write({0xCC, 0x44});
    // The first slot released 1 ps before the end.
    rig.bus.moveTo(rig.bus.lastRelease() + 93750 * kUs - 3 * kUs - 1);
    const std::vector<std::uint64_t> slots = rig.bus.readSlots(2);
    rig.run();
    EXPECT_EQ(rig.bus.bytes(written), with_crc({0xFF, 0x07, 0x4B, 0x46, 0x1F, 0xFF, 0x01, 0x10}));
    EXPECT_EQ(rig.bus.bits(slots), (std::vector<bool>{false, true}));

    ASSERT_TRUE(rig.c.set("DS18B20-1", "Temp", "-10.125"));
    const std::vector<std::uint64_t> before = rig.readScratchpad();
    rig.bus.reset();
    rig.bus.write({0xCC, 0x44});
    rig.bus.wait(100 * kMs);
    const std::vector<std::uint64_t> after = rig.readScratchpad();
    rig.run();
    EXPECT_EQ(rig.bus.bytes(before), with_crc({0x60, 0x01, 0x4B, 0x46, 0x1F, 0xFF, 0x01, 0x10}));
    EXPECT_EQ(rig.bus.bytes(after), with_crc({0x5E, 0xFF, 0x4B, 0x46, 0x1F, 0xFF, 0x01, 0x10}));
}

// Recall E2 before any copy loads the power-on TH, TL and configuration;
// after Copy Scratchpad it loads the copied bytes.
TEST(Ds18b20, CopyAndRecallOfTheEeprom)
{
    WireRig rig;
    rig.bus.reset();
    rig.bus.write({0xCC, 0x4E, 0x11, 0x22, 0x5F});
    rig.bus.reset();
    rig.bus.write({0xCC, 0xB8});
    const std::vector<std::uint64_t> recalled = rig.readScratchpad();
    rig.bus.reset();
    rig.bus.write({0xCC, 0x4E, 0x11, 0x22, 0x5F});
    rig.bus.reset();
    rig.bus.write({0xCC, 0x48});
    rig.bus.wait(10 * kMs);
    rig.bus.reset();
    rig.bus.write({0xCC, 0x4E, 0x01, 0x02, 0x03});
    rig.bus.reset();
    rig.bus.write({0xCC, 0xB8});
    const std::vector<std::uint64_t> copied = rig.readScratchpad();
    rig.run();
    EXPECT_EQ(rig.bus.bytes(recalled), kPowerOn);
    EXPECT_EQ(rig.bus.bytes(copied), with_crc({0xFF, 0x07, 0x11, 0x22, 0x5F, 0xFF, 0x01, 0x10}));
}

// Match ROM with bit 0 wrong leaves the device silent until the next
// reset; with its own code it takes the function command.
TEST(Ds18b20, MatchRom)
{
    WireRig rig;
    const std::uint64_t rom = rig.ds->getRom();
    rig.bus.reset();
    rig.bus.write({0x55});
    rig.bus.writeBits(rom ^ 1, 64);
    rig.bus.write({0xBE});
    const std::vector<std::uint64_t> silent = rig.bus.readSlots(72);
    rig.run();
    EXPECT_EQ(rig.bus.bytes(silent), Bytes(9, 0xFF));
    EXPECT_EQ(rig.ds->getState(), State::Idle);

    rig.bus.reset();
    rig.bus.write({0x55});
    rig.bus.writeBits(rom, 64);
    rig.bus.write({0xBE});
    const std::vector<std::uint64_t> pad = rig.bus.readSlots(72);
    rig.run();
    EXPECT_EQ(rig.bus.bytes(pad), kPowerOn);
}

// Alone on the line, the device offers each of its 64 ROM bits and the
// complement, follows the master's direction and ends idle.
TEST(Ds18b20, SearchRomWalksTheCode)
{
    WireRig rig;
    const std::uint64_t rom = rig.ds->getRom();
    rig.bus.reset();
    rig.bus.write({0xF0});
    std::vector<std::vector<std::uint64_t>> pairs;
    for (int i = 0; i < 64; ++i) {
        pairs.push_back(rig.bus.readSlots(2));
        rig.bus.writeBit(((rom >> i) & 1) != 0);
    }
    rig.run();
    for (int i = 0; i < 64; ++i) {
        const bool bit = ((rom >> i) & 1) != 0;
        EXPECT_EQ(rig.bus.bits(pairs[static_cast<std::size_t>(i)]), (std::vector<bool>{bit, !bit})) << i;
    }
    EXPECT_EQ(rig.ds->getState(), State::Idle);

    // A direction against the device's bit makes it leave the search.
    rig.bus.reset();
    rig.bus.write({0xF0});
    rig.bus.readSlots(2);
    rig.bus.writeBit((rom & 1) == 0);
    const std::vector<std::uint64_t> after = rig.bus.readSlots(2);
    rig.run();
    EXPECT_EQ(rig.bus.bits(after), (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.ds->getState(), State::Idle);
}

// No alarm is modelled: whatever the flag held, every start clears it.
TEST(Ds18b20, EveryStartClearsTheAlarmFlag)
{
    WireRig rig;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        rig.ds->setAlarm(true);
        rig.run();
        EXPECT_FALSE(rig.ds->getAlarm());
        rig.c.stop();
    }
}

struct AlarmCase
{
    const char* name;
    bool alarm;
    State state;              // right after alarmSearch
    std::vector<bool> offer;  // the next two read slots
};

void PrintTo(const AlarmCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlarmSearchTest : public ::testing::TestWithParam<AlarmCase>
{
};

// After a reset, an alarm search with the flag raised offers ROM bit 0 (of
// the family code 28: a 0) and its complement like Search ROM; without it
// the device goes idle and leaves the line alone.
TEST_P(AlarmSearchTest, StartsASearchOnlyWithTheAlarmRaised)
{
    const AlarmCase& k = GetParam();
    WireRig rig;
    rig.bus.reset();
    rig.run();
    ASSERT_EQ(rig.ds->getState(), State::RomCommand);
    rig.ds->setAlarm(k.alarm);
    rig.ds->alarmSearch();
    EXPECT_EQ(rig.ds->getState(), k.state);
    const std::vector<std::uint64_t> slots = rig.bus.readSlots(2);
    rig.run();
    EXPECT_EQ(rig.bus.bits(slots), k.offer);
}

INSTANTIATE_TEST_SUITE_P(Flag, AlarmSearchTest,
                         ::testing::Values(AlarmCase{"Raised", true, State::SearchRom, {false, true}},
                                           AlarmCase{"Clear", false, State::Idle, {true, true}}),
                         tarnek_test::named_by(&AlarmCase::name));

// The messages of unknown commands and of a byte completed while busy;
// Read Power Supply leaves the line released.
TEST(Ds18b20, Messages)
{
    WireRig rig;
    rig.bus.reset();
    rig.bus.write({0xEC});
    EXPECT_EQ(rig.run(), "Ds18b20::command : Warning: ROM command Not implemented\n");
    EXPECT_EQ(rig.ds->getState(), State::Idle);

    rig.bus.reset();
    rig.bus.write({0xCC, 0x00});
    EXPECT_EQ(rig.run(), "Ds18b20::command : Warning: Function command Not implemented\n");
    EXPECT_EQ(rig.ds->getState(), State::Idle);

    rig.bus.reset();
    rig.bus.write({0xCC, 0x44, 0x00});
    EXPECT_EQ(rig.run(), "Ds18b20::dataReceived  :  ERROR\n");
    EXPECT_EQ(rig.ds->getState(), State::Busy);

    // B4, then eight read slots: all 1, which the device takes as the
    // command byte FF.
    rig.bus.reset();
    rig.bus.write({0xCC, 0xB4});
    const std::vector<std::uint64_t> slots = rig.bus.readSlots(8);
    EXPECT_EQ(rig.run(), "Ds18b20::command : Warning: Function command Not implemented\n");
    EXPECT_EQ(rig.bus.bytes(slots), Bytes{0xFF});
}

}  // namespace
