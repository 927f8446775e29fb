#pragma once

// Rails on the pins of logic devices and the outputs read back, for the
// logic component tests.

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "components/common/PartCircuit.h"
#include "components/common/ThreadedRun.h"
#include "framework/IoPin.h"

namespace logic_parts {

// A rail of its own on `pin`, at `volts`; its id is "Rail-" + the pin id.
inline std::string rail_on(const std::string& pin, const std::string& volts = "0")
{
    return part_test::item("Rail", "Rail-" + pin, {{"Voltage", volts}})
           + part_test::wire("Rail-" + pin + "-outnod", pin);
}

// Rails on several pins at once.
inline std::string rails_on(const std::vector<std::string>& pins, const std::string& volts = "0")
{
    std::string text;
    for (const std::string& pin : pins)
        text += rail_on(pin, volts);
    return text;
}

// Sets the rail on `pin` high (5 V) or low (0 V).
inline bool drive(part_test::PartCircuit& c, const std::string& pin, bool high)
{
    return c.set("Rail-" + pin, "Voltage", high ? "5" : "0");
}

// Sets the rail on `pin` and runs one step window, in which the change
// reaches the devices that watch the pin.
inline void drive_window(part_test::PartCircuit& c, const std::string& pin, bool high)
{
    ASSERT_TRUE(drive(c, pin, high));
    c.windows(1);
}

// Starts the run and steps its first window.
inline void start_window(part_test::PartCircuit& c)
{
    c.start();
    c.windows(1);
}

inline IoPin* io_pin(part_test::PartCircuit& c, const std::string& pin)
{
    return dynamic_cast<IoPin*>(c.circuit()->getPin(pin));
}

// The logical level last given to an output pin.
inline bool out_high(part_test::PartCircuit& c, const std::string& pin)
{
    IoPin* p = io_pin(c, pin);
    EXPECT_NE(p, nullptr) << "no digital pin " << pin;
    return p && p->getOutState();
}

// The levels of "<device>-out0" ... "-out<count - 1>" as a word.
inline unsigned out_word(part_test::PartCircuit& c, const std::string& device, int count)
{
    unsigned word = 0;
    for (int k = 0; k < count; ++k) {
        if (out_high(c, device + "-out" + std::to_string(k)))
            word |= 1u << k;
    }
    return word;
}

// The number of lines in a captured text.
inline long line_count(const std::string& text)
{
    return std::count(text.begin(), text.end(), '\n');
}

// A circuit run with its own timer and step threads while the host thread
// keeps changing settings: under ThreadSanitizer this is where a setting
// that the step reads without an atomic or a pause would show. `change` is
// called with the round number and sets properties through `set`; after the
// rounds the run must go on for ten more windows without an error.
using SetFn = std::function<bool(const std::string&, const std::string&, const std::string&)>;
inline void expect_host_updates_during_a_threaded_run(const std::string& items,
                                                      const std::function<void(int, const SetFn&)>& change)
{
    StdoutCapture out;
    StderrCapture err;
    part_test::ThreadedRun run(items);
    const SetFn set = [&run](const std::string& id, const std::string& property, const std::string& value) {
        return run.set(id, property, value);
    };
    for (int round = 0; round < 200; ++round) {
        change(round, set);
        std::this_thread::yield();
    }
    run.settleAndStop();
}

}  // namespace logic_parts
