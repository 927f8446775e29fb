#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/passive/ClockBase.h"
#include "components/passive/WavReader.h"

class AnalogClock;
class ItemDescriptor;

// The waveform source: a clock whose output logic is replaced by six wave
// types. Each update computes a level g (normally 0 to 1) from the present
// time within the period and writes it out:
//
//   unipolar  output = middle + 2 semi-amplitude x g, return pin unused
//   bipolar   output = middle + (g - 0.5) 2 semi-amplitude, return = -output
//   floating  (bipolar) the two pins referenced to each other, not to ground
//
// The continuous waves (sine, saw, triangle) run once per step of the
// reactive clock, whose step "Freq" and "Steps" may refine during a run; the
// stepped ones (square, random, samples of a WAV file) queue events of their
// own. Which of the two a generator uses is decided when a run starts and
// holds for the run: a generator run by the reactive clock never queues an
// event (the clock threads its elements through the event link), so a type
// change during a run changes the level formula only. Every queued delay is
// at least 1 ps.
//
// A pin is re-stamped only when its voltage changes, so a constant level
// costs no matrix work.
//
// Threads: the setters run on the host thread and store atomics that the
// next event reads; "Wave_Type" pauses the run, "Floating" and "File" stop
// it, and a divider change happens inside a pause. The level, the written
// level, the sample index, the phase offset and the random generator belong
// to the step (set up by initialise and stamp while no step runs).
class WaveGen : public ClockBase
{
public:
    enum WaveType : int { kSine = 0, kSaw = 1, kTriangle = 2, kSquare = 3, kRandom = 4, kWav = 5 };

    WaveGen(std::string type, std::string id);
    ~WaveGen() override;

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

    // "Volt_Base" (an old item-line attribute) sets the middle voltage from
    // a leading number; a text without a finite one is refused with a line.
    bool setVoltBase(const std::string& value);
    // Index 0: the frequency; any other: the duty.
    void setLinkedValue(double value, int index) override;

    // The generator does not use the element's `changed`.
    void updateStep() override {}
    void initialize() override;
    void stamp() override;
    void runEvent() override;

    // Recomputes the period and, when a period would hold fewer than
    // "Steps" reactive steps, divides the reactive step.
    void setFreq(double hertz) override;

    std::string getWaveType() const { return m_waveTypeText; }
    // Pauses a run (it stays paused until the host resumes it). An unknown
    // text is kept and read back; the wave stays.
    void setWaveType(std::string text);
    double getPhase() const { return m_phase; }
    void setPhase(double degrees) { m_phase = degrees; }
    int getSteps() const { return m_steps.load(); }
    void setSteps(int steps);
    double getDuty() const { return m_duty.load(); }
    // Kept within 0 to 100 percent.
    void setDuty(double percent);
    std::string getFile() const { return m_fileName; }
    void setFile(std::string name);
    bool isBipolar() const { return m_bipolar.load(); }
    // Switched off, the return pin's wire is removed.
    void setBipolar(bool on);
    bool isFloating() const { return m_floating.load(); }
    // Stops a run.
    void setFloating(bool on);
    // The fixed voltage's voltage, stored alone: the pin's high level stays.
    double getSemiAmpli() const { return getVoltage(); }
    void setSemiAmpli(double volts) { storeVoltage(volts); }
    double getMidVolt() const { return m_midVolt.load(); }
    void setMidVolt(double volts) { m_midVolt = volts; }

    // The duty as a time within the period (ps).
    double getDutyTime() const { return dutyTime(getRealPeriod()); }
    double getLevel() const { return m_level; }
    IoPin* returnPin() const { return m_retPin; }
    // The samples that "Wav" plays, each from 0 to 1.
    const std::vector<double>& getSamples() const { return m_samples; }

private:
    enum class Timing { None, Reactive, Events };

    double dutyTime(double period) const { return m_duty.load() * period / 100; }
    // The delay between stepped events for the present wave type and
    // period; `current` for the types that keep theirs.
    std::uint64_t steppedDelay(int waveType, std::uint64_t current) const;
    // The level of the present wave type at time `t` within the period;
    // sets the next delay of a square wave.
    double level(double t, double period);
    void writeOutputs(double g);
    // The WAV file's header, then its first channel; `path` names it in
    // the log lines.
    void loadWav(std::istream& file, const std::filesystem::path& path);

    std::atomic<bool> m_bipolar{false};
    std::atomic<bool> m_floating{false};
    std::atomic<int> m_waveType{kSine};
    std::string m_waveTypeText;
    std::atomic<double> m_duty{50};
    std::atomic<double> m_midVolt{0};
    double m_phase = 0;
    std::atomic<int> m_steps{100};
    std::atomic<std::uint64_t> m_nextDelay{0};

    // Step thread (set up while no step runs).
    Timing m_timing = Timing::None;
    double m_level = 0;
    double m_lastLevel = 0;
    double m_phaseOffset = 0;
    std::uint32_t m_sampleIndex = 0;
    std::minstd_rand m_random;
    std::uniform_int_distribution<int> m_draw{0, 32767};

    // The WAV file's header as last read, the bounds of its samples and the
    // samples of its first channel, normalised. Changed only while no run
    // goes on.
    WavFormat m_wavFormat;
    double m_upper = 0;
    double m_lower = 0;
    std::vector<double> m_samples;
    std::string m_fileName;

    IoPin* m_retPin = nullptr;
};
