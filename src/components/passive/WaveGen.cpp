#include "components/passive/WaveGen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "components/passive/WavReader.h"
#include "framework/Circuit.h"
#include "framework/IoPin.h"
#include "framework/ItemClasses.h"
#include "kernel/AnalogClock.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"

namespace {

// The "Wave_Type" texts, by wave type number.
const char* const kWaveTypeNames[] = {"Sine", "Saw", "Triangle", "Square", "Random", "Wav"};

}  // namespace

WaveGen::WaveGen(std::string type, std::string id) : ClockBase(std::move(type), id)
{
    m_pin.resize(2);
    m_retPin = new IoPin(id + "-gndnod", 0, this, IoPin::source);
    m_pin[1] = m_retPin;

    removePropGroup("Main");
    addPropGroup(
        {"Main",
         {new stringProp<WaveGen>("Wave_Type", "Wave Type", "", this, &WaveGen::getWaveType, &WaveGen::setWaveType, 0,
                                  "enum"),
          new doubleProp<WaveGen>("Freq", "Frequency", "Hz", this, &ClockBase::getFreq, &ClockBase::setFreq, 0,
                                  "double"),
          new doubleProp<WaveGen>("Phase", "Phase shift", "_º", this, &WaveGen::getPhase, &WaveGen::setPhase, 0,
                                  "double"),
          new intProp<WaveGen>("Steps", "Minimum Steps", "", this, &WaveGen::getSteps, &WaveGen::setSteps, 0, "int"),
          new doubleProp<WaveGen>("Duty", "Duty", "_%", this, &WaveGen::getDuty, &WaveGen::setDuty, 0, "double"),
          new stringProp<WaveGen>("File", "File", "", this, &WaveGen::getFile, &WaveGen::setFile, 0, "string"),
          new boolProp<WaveGen>("Always_On", "Always On", "", this, &ClockBase::isAlwaysOn, &ClockBase::setAlwaysOn, 0,
                                "bool")},
         0});
    addPropGroup(
        {"Electric",
         {new boolProp<WaveGen>("Bipolar", "Bipolar", "", this, &WaveGen::isBipolar, &WaveGen::setBipolar, 2, "bool"),
          new boolProp<WaveGen>("Floating", "Floating", "", this, &WaveGen::isFloating, &WaveGen::setFloating, 2,
                                "bool"),
          new doubleProp<WaveGen>("Semi_Ampli", "Semi Amplitude", "V", this, &WaveGen::getSemiAmpli,
                                  &WaveGen::setSemiAmpli, 0, "double"),
          new doubleProp<WaveGen>("Mid_Volt", "Middle Voltage", "V", this, &WaveGen::getMidVolt, &WaveGen::setMidVolt,
                                  0, "double")},
         0});
    setWaveType("Sine");
    handlePropName("Volt_Base", [this](const std::string& value) { return setVoltBase(value); });
}

WaveGen::~WaveGen()
{
    // The reactive clock must not keep running a generator that is gone.
    if (Simulator* sim = Simulator::self())
        sim->getClock().removeReactive(this);
}

bool WaveGen::setVoltBase(const std::string& value)
{
    double volts = 0;
    if (leading_number(value, volts))
        return refuse_value(CompBase::getId(), "Volt_Base", value, kNotFinite);
    m_midVolt = volts;
    return true;
}

void WaveGen::setLinkedValue(double value, int index)
{
    if (index != 0)
        setDuty(value);
    else
        setFreq(value);
}

void WaveGen::setWaveType(std::string text)
{
    // The run stays paused: the host resumes it.
    if (Simulator* sim = Simulator::self())
        sim->pauseSim();
    for (int type = kSine; type <= kWav; ++type)
        if (text == kWaveTypeNames[type])
            m_waveType = type;
    m_waveTypeText = std::move(text);
}

void WaveGen::setFreq(double hertz)
{
    Simulator* sim = Simulator::self();
    if (hertz > 0 && sim) {
        // At least "Steps" reactive steps per period: compared in floating
        // point, so a large "Steps" cannot overflow.
        AnalogClock& clock = sim->getClock();
        const double period = std::min(1e12 / hertz, kMaxPeriod);
        const double steps = static_cast<double>(m_steps.load()) * static_cast<double>(clock.getStep());
        if (steps > period) {
            SimPause pause(sim);
            clock.setDivider(to_ps(std::ceil(steps / period)));
        }
    }
    storePeriod(hertz);
    setRunning(m_running || m_alwaysOn);
    const int type = m_waveType;
    if (type == kSquare || type == kRandom)
        m_nextDelay = steppedDelay(type, m_nextDelay);
}

void WaveGen::setSteps(int steps)
{
    m_steps = std::max(steps, 10);
    setFreq(getFreq());
}

void WaveGen::setDuty(double percent)
{
    // Below 0 a duty time would be negative, and so a delay.
    m_duty = std::clamp(percent, 0.0, 100.0);
}

// Reads channel 0 of a RIFF/WAVE file into the sample table and plays it at
// the file's sample rate. Everything it finds goes to the log; nothing is
// reported to the caller.
void WaveGen::setFile(std::string name)
{
    // The table is rebuilt while no step reads it.
    Simulator::stopCurrentRun();
    m_fileName = std::move(name);
    if (m_fileName.empty())
        return;

    // Beside the generator's own circuit file; a circuit text without one
    // (the host's) leaves the name to the working folder, and an absolute
    // name stands as it is.
    namespace fs = std::filesystem;
    fs::path path(m_fileName);
    Circuit* circuit = getCircuit();
    if (circuit && !circuit->getFilePath().empty())
        path = fs::path(circuit->getFilePath()).parent_path() / path;

    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        std::cerr << "WaveGen::setFile Error: file doesn't exist:\n" << path << "\n";
        return;
    }
    // Only a regular file: a FIFO would block the engine and a device feed
    // it without end.
    std::ifstream file;
    if (fs::is_regular_file(status))
        file.open(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        std::cerr << "WaveGen::setFile Could not open:\n" << path << "\n";
        return;
    }
    loadWav(file, path);
}

void WaveGen::loadWav(std::istream& file, const std::filesystem::path& path)
{
    // The header fields are kept as they are read, even when a later one
    // fails.
    WavReader reader(file);
    const bool readable = reader.readHeader(m_wavFormat);
    for (const std::string& id : reader.skippedChunks())
        std::cerr << "WaveGen::setFile Warning: Section not supported: " << id << "\n";
    if (!readable) {
        std::cout << "WaveGen::setFile Error reading wav file:\n" << path << "\n" << std::flush;
        return;
    }

    const WavFormat& format = m_wavFormat;
    const int bytes = format.bytesPerSample();
    double upper = 0;
    double lower = 0;
    if (format.audioFormat == 1) {
        std::cerr << "WaveGen::setFile Audio format: PCM" << format.bitsPerSample << "bits" << format.channels
                  << "Channels";
        if (bytes == 1) {
            upper = 255;
        } else if (bytes == 2) {
            upper = 32767;
            lower = -32768;
        } else {
            std::cerr << "WaveGen::setFile Error: PCM format" << bytes << "bytes";
            return;
        }
    } else if (format.audioFormat == 3) {
        if (bytes != 4 && bytes != 8) {
            std::cout << "WaveGen::setFile Error: IEEE_FLOAT format" << bytes << "bytes" << std::flush;
            return;
        }
        std::cout << "WaveGen::setFile Audio format: IEEE_FLOAT" << format.bitsPerSample << "bits" << format.channels
                  << "Channels" << std::flush;
        upper = 1;
        lower = -1;
    } else {
        std::cout << "WaveGen::setFile Error: Audio format not supported:" << std::flush;
        return;
    }

    // A data size that gives no whole frame (or is negative, 2^31 bytes or
    // more) loads nothing and still succeeds.
    m_upper = upper;
    m_lower = lower;
    m_samples = reader.readFirstChannel(format);
    for (double& x : m_samples)
        x = x > upper ? 1.0 : x < lower ? 0.0 : (x - lower) / (upper - lower);

    setFreq(format.sampleRate);
    std::cout << "WaveGen::setFile Success Loaded wav file:\n" << path << "\n" << std::flush;
}

void WaveGen::setBipolar(bool on)
{
    if (on == m_bipolar)
        return;
    m_bipolar = on;
    if (!on)
        m_retPin->removeConnector();
}

void WaveGen::setFloating(bool on)
{
    if (on == m_floating)
        return;
    m_floating = on;
    Simulator::stopCurrentRun();
}

std::uint64_t WaveGen::steppedDelay(int waveType, std::uint64_t current) const
{
    switch (waveType) {
    case kSquare:
        return to_ps(getRealPeriod() - getDutyTime());
    case kRandom:
        return getPeriod() / 3;
    case kWav:
        return getPeriod();
    default:
        return current;
    }
}

void WaveGen::initialize()
{
    Simulator* sim = Simulator::self();
    if (!sim)
        return;
    sim->cancelEvent(this);
    sim->getClock().removeReactive(this);
    m_timing = Timing::None;

    // Running is read here only: it holds for the whole run.
    const int type = m_waveType;
    m_nextDelay = steppedDelay(type, 0);
    if (!m_running)
        return;
    if (type <= kTriangle) {
        sim->getClock().addReactive(this);
        m_timing = Timing::Reactive;
    } else {
        m_timing = Timing::Events;
        sim->addEvent(std::max<std::uint64_t>(m_nextDelay, 1), this);
    }
}

void WaveGen::stamp()
{
    m_phaseOffset = static_cast<double>(getPeriod()) * m_phase / 360;
    m_level = 0;
    m_lastLevel = 0;
    m_sampleIndex = 0;

    // Floating: each pin's far side is the other pin's node, so the pair
    // holds the output above the return pin with no tie to ground; the
    // pins' own stamps (to ground) are skipped.
    const bool floating = m_bipolar && m_floating;
    m_outPin->setExternalStamp(floating);
    m_retPin->setExternalStamp(floating);
    if (floating) {
        m_outPin->setOtherNode(m_retPin->getNode());
        m_retPin->setOtherNode(m_outPin->getNode());
        m_outPin->createCurrent();
        m_retPin->createCurrent();
    }
    m_outPin->applyOpenImp(1e-9);
    m_retPin->applyOpenImp(1e-9);
}

double WaveGen::level(double t, double period)
{
    switch (m_waveType.load()) {
    case kSine:
        return 0.5 + 0.5 * std::sin(t * 360 / period * 0.017453292519943295);
    case kSaw:
        return t / period;
    case kTriangle: {
        const double duty = dutyTime(period);
        return t < duty ? t / duty : 1 - (t - duty) / (period - duty);
    }
    case kSquare: {
        const double duty = dutyTime(period);
        const bool high = m_level == 1;
        m_nextDelay = to_ps(high ? period - duty : duty) + takeCarry();
        return high ? 0 : 1;
    }
    case kRandom:
        return m_draw(m_random) / 32767.0;
    case kWav: {
        if (m_samples.empty())
            return m_level;  // nothing to play: the level stays
        if (m_sampleIndex >= m_samples.size())
            m_sampleIndex = 0;
        const double g = m_samples[m_sampleIndex];
        if (++m_sampleIndex == m_samples.size())
            m_sampleIndex = 0;
        return g;
    }
    default:
        return m_level;
    }
}

void WaveGen::writeOutputs(double g)
{
    m_lastLevel = g;
    const double amplitude = 2 * getSemiAmpli();
    const double middle = m_midVolt;
    if (m_bipolar) {
        const double volts = middle + (g - 0.5) * amplitude;
        m_outPin->setOutVolt(volts);
        m_retPin->setOutVolt(-volts);
    } else {
        m_outPin->setOutVolt(middle + amplitude * g);
    }
}

void WaveGen::runEvent()
{
    Simulator* sim = Simulator::self();
    const double now = sim ? static_cast<double>(sim->getSimTime()) : 0.0;
    const double period = getRealPeriod();
    // Truncated division: negative before the phase offset.
    const double t = std::fmod(now - m_phaseOffset, period);
    const double g = level(t, period);
    // A level that is not a number (a triangle of duty 0 before its offset,
    // an infinite offset) leaves the outputs where they are.
    if (std::isfinite(g)) {
        m_level = g;
        if (g != m_lastLevel)
            writeOutputs(g);
    }
    if (m_timing == Timing::Events && sim)
        sim->addEvent(std::max<std::uint64_t>(m_nextDelay, 1), this);
}

ITEM_CLASS(WaveGen, "WaveGen")
