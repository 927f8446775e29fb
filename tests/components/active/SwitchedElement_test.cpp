// What the diac, the thyristor and the triac share: their pins and inner
// elements, one new mid node at every start, the off state every start
// begins with, and their settings (stored as given, refused when not
// finite).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestNames.h"
#include "components/active/ActiveTestSupport.h"
#include "components/active/Diac.h"
#include "components/active/SCR.h"
#include "components/active/Triac.h"
#include "components/common/PartCircuit.h"
#include "kernel/eNode.h"

namespace {

using namespace part_test;
using active_test::PropertyUpdates;
using active_test::UpdateCase;

struct DeviceCase
{
    const char* type;
    std::vector<const char*> pins;
    std::vector<const char*> inner;  // inner element ids after the device id
    int elementPins;
};

void PrintTo(const DeviceCase& d, std::ostream* os)
{
    *os << d.type;
}

class SwitchedDevices : public ::testing::TestWithParam<DeviceCase>
{
};

// The element part stands before its inner elements in the Simulator's
// element list, so it is initialised and stamped first.
TEST_P(SwitchedDevices, PinsAndInnerElementsInTheirOrder)
{
    const DeviceCase& d = GetParam();
    PartCircuit c(item(d.type, "X-1"));
    auto* device = c.get<SwitchedElement>("X-1");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->getPins().size(), d.pins.size());
    for (std::size_t i = 0; i < d.pins.size(); ++i) {
        EXPECT_EQ(device->getPins()[i]->getId(), std::string("X-1") + d.pins[i]);
        EXPECT_EQ(device->getPins()[i]->getIndex(), static_cast<int>(i));
    }
    EXPECT_EQ(device->getNumEpins(), d.elementPins);

    std::vector<std::string> ids;
    bool seenSelf = false;
    for (eElement* element : c.sim()->getElementList()) {
        if (element == static_cast<eElement*>(device))
            seenSelf = true;
        else if (seenSelf && element->getId().rfind("X-1-", 0) == 0)
            ids.push_back(element->getId());
    }
    std::vector<std::string> expected;
    for (const char* suffix : d.inner)
        expected.push_back(std::string("X-1") + suffix);
    EXPECT_EQ(ids, expected);
}

// Each start makes one mid node, the previous one is gone with the old
// nodes, and the device starts off whatever the previous run left.
TEST_P(SwitchedDevices, EachStartMakesOneMidNodeAndBeginsOff)
{
    PartCircuit c(item(GetParam().type, "X-1"));
    auto* device = c.get<SwitchedElement>("X-1");
    eNode* previous = nullptr;
    for (int run = 0; run < 3; ++run) {
        c.start();
        c.windows(1);
        int midNodes = 0;
        for (eNode* node : c.sim()->getNodeList()) {
            midNodes += node->getId() == "X-1-mideNode" ? 1 : 0;
            EXPECT_NE(node, previous);
        }
        EXPECT_EQ(midNodes, 1);
        EXPECT_FALSE(device->isOn());
        previous = device->getMidNode();
        c.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switched, SwitchedDevices,
    ::testing::Values(DeviceCase{"Diac", {"-lPin", "-rPin"}, {"-dio1", "-dio2", "-resistor"}, 5},
                      DeviceCase{"SCR", {"-lPin", "-rPin", "-gPin"}, {"-dio1", "-resistorA", "-resistorC"}, 4},
                      DeviceCase{"Triac", {"-lPin", "-rPin", "-gPin"}, {"-dio1", "-dio2", "-resistor", "-gateRes"}, 6}),
    tarnek_test::named_by(&DeviceCase::type));

TEST(Diac, TextDefaultsKeepTheirDisplayUnits)
{
    PartCircuit c(item("Diac", "Diac-1"));
    EXPECT_EQ(c.prop("Diac-1", "ResOn"), "500 Ω");
    EXPECT_EQ(c.prop("Diac-1", "ResOff"), "100 MΩ");
    EXPECT_EQ(c.prop("Diac-1", "BrkVolt"), "30 V");
    EXPECT_EQ(c.prop("Diac-1", "HoldCurr"), "10 mA");
    EXPECT_DOUBLE_EQ(c.value("Diac-1", "ResOff"), 1e8);
    EXPECT_DOUBLE_EQ(c.value("Diac-1", "HoldCurr"), 0.01);
    // A bare number is read in the unit shown.
    ASSERT_TRUE(c.set("Diac-1", "HoldCurr", "20"));
    EXPECT_DOUBLE_EQ(c.value("Diac-1", "HoldCurr"), 0.02);
}

// Settings are stored without limits; values that are not finite are
// refused and the old value stays.
INSTANTIATE_TEST_SUITE_P(
    Diac, PropertyUpdates,
    ::testing::Combine(::testing::Values("Diac"),
                       ::testing::Values(UpdateCase{"NegativeBreakdown", "BrkVolt", "-5", true, -5, ""},
                                         UpdateCase{"NegativeHold", "HoldCurr", "-1 A", true, -1, ""},
                                         UpdateCase{"ZeroOn", "ResOn", "0", true, 0, ""},
                                         UpdateCase{"BreakdownNotFinite", "BrkVolt", "inf", false, 30,
                                                    "Error: Part-1 BrkVolt: \"inf\" is not a finite number"},
                                         UpdateCase{"OffNotANumber", "ResOff", "nan", false, 1e8,
                                                    "is not a finite number"})),
    active_test::update_name);

INSTANTIATE_TEST_SUITE_P(SCR, PropertyUpdates,
                         ::testing::Combine(::testing::Values("SCR", "Triac"),
                                            ::testing::Values(UpdateCase{"GateRes", "GateRes", "220", true, 220, ""},
                                                              UpdateCase{"TrigCurrZero", "TrigCurr", "0", true, 0, ""},
                                                              UpdateCase{"HoldCurrNegative", "HoldCurr", "-0.5", true,
                                                                         -0.5, ""},
                                                              UpdateCase{"TrigCurrNotFinite", "TrigCurr", "-inf", false,
                                                                         0.01, "is not a finite number"},
                                                              UpdateCase{"HoldCurrNotANumber", "HoldCurr", "nan", false,
                                                                         0.0082, "is not a finite number"})),
                         active_test::update_name);

}  // namespace
