#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "components/passive/FixedVolt.h"

// The frequency, period and running state shared by the clock and the wave
// generator, on top of the switchable fixed-voltage source. Never built by
// itself.
//
// The period comes from the frequency: a real period of 1e12 / f ps and an
// integer period, that value truncated. A queued delay spends the integer
// part; the fraction piles up in a carry that adds a whole picosecond to an
// event whenever it reaches one, so a long run keeps the exact frequency.
//
// A frequency of 0 or below computes no period (the old one stays) and
// leaves the source not running; a period beyond the 64-bit picosecond range
// is held at the largest one.
//
// Threads: the setters run on the host thread (loading, or a host update
// during a run) and only store values and raise the element's `changed`;
// the step reads them at its next window or event. Frequency, period and
// running state are atomics; the carry belongs to the step, and a new
// period asks the step to clear it before its next use.
class ClockBase : public FixedVolt
{
public:
    // The largest period: the largest double below 2^64 ps, which converts
    // to an unsigned 64-bit count exactly.
    static constexpr double kMaxPeriod = 18446744073709549568.0;

    ClockBase(std::string type, std::string id);
    ~ClockBase() override;

    // The id "Out" given to setPropStr (not the property of that name)
    // starts the source for exactly "true" and stops it for any other text.
    bool setRunningText(const std::string& value);
    // A driving component sets the frequency in hertz.
    void setLinkedValue(double value, int index) override;

    // Recomputes the period (carry cleared) and asks for a restart.
    void stamp() override;
    // A clock has no output request: the "Out" property does nothing.
    void setOut(bool) override {}
    // Toggles the running state.
    void updateOutput() override;

    double getFreq() const { return m_freq.load(); }
    virtual void setFreq(double hertz);
    bool isRunning() const { return m_running.load(); }
    void setRunning(bool on);
    bool isAlwaysOn() const { return m_alwaysOn.load(); }
    void setAlwaysOn(bool on);

    // The real period in ps, and the integer period (the same, truncated).
    double getRealPeriod() const { return m_realPeriod.load(); }
    std::uint64_t getPeriod() const { return to_ps(m_realPeriod.load()); }

    // A non-negative count of picoseconds truncated to an integer; values
    // below 0 (and NaN) give 0, values beyond the range the largest count.
    static std::uint64_t to_ps(double ps);

protected:
    // Stores the frequency and, for a positive one, the period it gives;
    // the step clears its carry before its next use. False when no period
    // was computed.
    bool storePeriod(double hertz);
    // The whole picoseconds that the fraction of the real period has piled
    // up with this event (step thread): the fraction is added to the carry,
    // and its whole part is taken out and returned.
    std::uint64_t takeCarry();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_alwaysOn{false};

private:
    std::atomic<double> m_realPeriod{1e9};
    std::atomic<double> m_freq{1000.0};
    std::atomic<bool> m_carryCleared{false};
    double m_carry = 0;  // step thread (or the host while no step runs)
};
