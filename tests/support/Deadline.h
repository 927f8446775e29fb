#pragma once
// How long an end-to-end test waits for something the engine must do: get
// ready, answer, stream a frame, write a log line, end. A failure detector,
// not a measure: what it waits for takes milliseconds to a few seconds on an
// idle machine, and many times that on a busy one (two cores shared with a
// build, say), so a passing test never waits it out. Windows in which
// nothing may happen (quietFor, noFrameWithin) are no deadlines: a passing
// test waits them out, and they stay short.

#include <chrono>

namespace tarnek_test {

constexpr std::chrono::seconds kDeadline{60};

}  // namespace tarnek_test
