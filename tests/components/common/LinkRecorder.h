#pragma once

// A component that records the values its driver hands it, for the tests of
// the components that drive others (motors, LEDs). Not an item of the circuit:
// the test links it with link_to.

#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/Linkable.h"

namespace link_test {

class LinkRecorder : public Component
{
public:
    explicit LinkRecorder(const std::string& id) : Component("LinkRecorder", id) {}

    void setLinkedValue(double value, int index) override
    {
        values.push_back(value);
        indexes.push_back(index);
    }

    double last() const { return values.empty() ? -1 : values.back(); }

    std::vector<double> values;
    std::vector<int> indexes;
};

// Links the recorder to the driver by the driver's link text.
inline void link_to(Linkable& driver, LinkRecorder& recorder)
{
    driver.createLinks({&recorder});
}

}  // namespace link_test
