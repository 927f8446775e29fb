#pragma once

// Checks shared by the tests of the indicators in part circuits: the status
// records the Simulator keeps (as the result pump sees them), the elements
// it lists, wires on pins, and the LED settings.

#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/StreamCapture.h"
#include "common/TestNames.h"
#include "components/common/PartCircuit.h"
#include "framework/Pin.h"
#include "kernel/SampleRing.h"
#include "kernel/Simulator.h"
#include "kernel/eElement.h"
#include "kernel/eLed.h"

namespace part_test {

// The names of every status record, each once.
inline std::set<std::string> record_names(Simulator* sim)
{
    std::set<std::string> names;
    for (const auto& status : sim->getStatusList())
        names.insert(status->name);
    return names;
}

// How many records carry the name.
inline int record_count(Simulator* sim, const std::string& name)
{
    int count = 0;
    for (const auto& status : sim->getStatusList())
        count += status->name == name ? 1 : 0;
    return count;
}

// The newest text of the first record of that name; none without a record
// or a sample.
inline std::optional<std::string> latest_text(Simulator* sim, const std::string& name)
{
    for (const auto& status : sim->getStatusList()) {
        StatusSample newest;
        if (status->name == name && status->ring.latest(newest))
            return newest.text;
    }
    return std::nullopt;
}

// Elements of the Simulator whose id begins with `prefix`.
inline int elements_named(Simulator* sim, const std::string& prefix)
{
    int count = 0;
    for (eElement* element : sim->getElementList())
        count += element->getId().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// The pin exists and has a wire.
inline bool wired(const PartCircuit& c, const std::string& pin)
{
    Pin* p = c.circuit()->getPin(pin);
    return p && p->getPinFar() != nullptr;
}

// A property written as a text and the value it is stored as.
struct SettingCase
{
    const char* property;
    const char* value;
    double stored;
};

inline void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.property << " \"" << c.value << "\"";
}

// Names a setting case by its property and text.
inline const auto setting_name =
    tarnek_test::named_by([](const SettingCase& c) { return tarnek_test::test_name(c.property, c.value); });

// The LED element's own value of a setting named "Threshold...",
// "MaxCurrent..." or "Resistance...".
inline double led_setting(eLed* led, const std::string& property)
{
    if (property.rfind("Threshold", 0) == 0)
        return led->getThreshold();
    if (property.rfind("MaxCurrent", 0) == 0)
        return led->getMaxCur();
    return led->getRes();
}

// Each property refuses a value that is no finite number with a line naming
// the part and the property, and keeps its value.
inline void expect_non_finite_refused(PartCircuit& c, const std::string& id,
                                      std::initializer_list<const char*> properties)
{
    for (const char* property : properties) {
        for (const char* text : {"nan", "inf"}) {
            StderrCapture err;
            const double before = c.value(id, property);
            EXPECT_FALSE(c.set(id, property, text)) << property << " " << text;
            EXPECT_DOUBLE_EQ(c.value(id, property), before) << property << " " << text;
            EXPECT_NE(err.text().find(id + " " + property), std::string::npos) << err.text();
        }
    }
}

}  // namespace part_test
