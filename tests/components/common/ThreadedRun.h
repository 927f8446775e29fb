#pragma once

// A circuit built from circuit text and run with its own timer thread and
// step tasks, for the tests of host updates during a run: built with
// ThreadSanitizer, they are where a value shared between the host thread and
// the step without an atomic or a hand-over shows.
//
// No console capture: the Simulator's threads may write to the console while
// the test thread does, which a captured stream does not take from several
// threads. The run is awaited with a generous time-out, never timed.

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/Eventually.h"
#include "components/common/PartCircuit.h"
#include "framework/Circuit.h"
#include "framework/Component.h"
#include "kernel/Simulator.h"

namespace part_test {

class ThreadedRun
{
public:
    // Builds the circuit and starts its run.
    explicit ThreadedRun(const std::string& items) : m_circuit(std::make_unique<Circuit>(header() + items))
    {
        sim()->startSim(false);
    }

    Simulator* sim() const { return m_circuit->getSimulator(); }

    // The host's property update: true when the circuit applied it.
    bool set(const std::string& id, const std::string& property, const std::string& value)
    {
        return m_circuit->setAttribute({id, property, value}) == 1;
    }

    // The component of that id and class (a probe may share its id).
    template <class T>
    T* get(const std::string& id) const
    {
        for (Component* component : m_circuit->getComponents())
            if (auto* found = dynamic_cast<T*>(component); found && component->getId() == id)
                return found;
        ADD_FAILURE() << "no component " << id << " of that class";
        return nullptr;
    }

    // Waits until the run has gone a good way further (ten reactive steps),
    // so every update made so far has been applied by a window; the run
    // must have gone on without an error.
    void settle()
    {
        const std::uint64_t reached = sim()->getSimTime();
        EXPECT_TRUE(eventually([&] { return sim()->getSimTime() >= reached + 10 * sim()->getReactiveStep(); }));
        EXPECT_EQ(sim()->getErrorCode(), Simulator::kErrorNone);
    }
    // settle(), then stops the run.
    void settleAndStop()
    {
        settle();
        sim()->stopSim();
    }

private:
    std::unique_ptr<Circuit> m_circuit;
};

}  // namespace part_test
