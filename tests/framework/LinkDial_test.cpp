// Links between components (link lists, linking mode, release on
// destruction) and dial-controlled components.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "framework/Dialed.h"
#include "framework/LinkedComponent.h"

namespace {

// Minimal linking component with type Diode, using the two-argument constructor and so the default
// link property name.
class Driver : public LinkedComponent
{
public:
    Driver(const std::string& id) : LinkedComponent("Diode", id) {}
};

class LinkTest : public CircuitTest
{
protected:
    // parts owns the four components, with Led-12 at index 0, Led-1 at 1, Motor-3 at 2 and Lamp-4
    // at 3; all holds the same objects as Component*, in the same order.
    LinkTest()
    {
        for (const char* id : {"Led-12", "Led-1", "Motor-3", "Lamp-4"})
            parts.push_back(std::make_unique<RecordingComponent>("Led", id));
        for (auto& part : parts)
            all.push_back(part.get());
    }

    // Sets the link text, then captures stdout only while createLinks runs, and returns what it
    // printed.
    std::string link(Driver& driver, const std::string& text)
    {
        driver.setLinks(text);
        StdoutCapture out;
        driver.createLinks(all);
        return out.text();
    }

    std::vector<std::unique_ptr<RecordingComponent>> parts;
    std::vector<Component*> all;
};

TEST_F(LinkTest, LinkedComponentDeclaresLinks)
{
    Driver driver("Diode-1");
    EXPECT_TRUE(driver.linker);
    // Two property groups are expected, the second one named Main with flags 1.
    ASSERT_EQ(driver.getPropGroups().size(), 2u);
    EXPECT_EQ(driver.getPropGroups()[1].name, "Main");
    EXPECT_EQ(driver.getPropGroups()[1].flags, 1);
    EXPECT_FALSE(driver.hasLinks());
    EXPECT_TRUE(driver.setPropStr("Links", "Led-1,"));
    EXPECT_TRUE(driver.hasLinks());
    EXPECT_EQ(driver.getPropStr("Links"), "");  // the links made, not the text
}

TEST_F(LinkTest, TheClassNamesItsLinkPropertyAndBothSpellingsAreRead)
{
    class Motor : public LinkedComponent
    {
    public:
        // Passes "Link" as its property name, so only the "Link" property exists and "Links" does
        // not.
        explicit Motor(const std::string& id) : LinkedComponent("DcMotor", id, "Link") {}
    };
    for (const std::string spelling : {"Link", "Links"}) {
        Motor motor("DcMotor-1");
        EXPECT_NE(motor.getProperty("Link"), nullptr);
        EXPECT_EQ(motor.getProperty("Links"), nullptr);
        // Both spellings are accepted by setPropStr, although only "Link" is a declared property.
        EXPECT_TRUE(motor.setPropStr(spelling, "Led-1&#x3C;,")) << spelling;
        EXPECT_TRUE(motor.hasLinks()) << spelling;
    }
    Driver driver("Diode-1");
    EXPECT_TRUE(driver.setPropStr("Link", "Led-1,"));
    EXPECT_TRUE(driver.hasLinks());
    // Any other name is refused.
    EXPECT_FALSE(driver.setPropStr("Linked", "Led-1,"));
}

TEST_F(LinkTest, LinkTexts)
{
    struct Case
    {
        std::string text;
        std::string links;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"Led-1", "Led-1,", "Linkable::createLinks Led-1\n"},
        {"Led-12,Motor-3", "Led-12,Motor-3,", "Linkable::createLinks Led-12\nLinkable::createLinks Motor-3\n"},
        {",,Lamp,", "Lamp-4,", "Linkable::createLinks Lamp\n"},
        {"Led", "Led-12,", "Linkable::createLinks Led\n"},  // first containing it, in set order
        {"Nothing,led-1", "", ""},
    };
    for (const Case& c : cases) {
        // A new driver for each case, so no links carry over between cases.
        Driver driver("Diode-1");
        EXPECT_EQ(link(driver, c.text), c.printed) << c.text;
        EXPECT_EQ(driver.getLinks(), c.links) << c.text;
    }
}

TEST_F(LinkTest, AComponentKeepsItsFirstDriver)
{
    Driver first("Diode-1");
    Driver second("Diode-2");
    link(first, "Led-1");
    // A component already driven by the first driver is not taken over: the line still prints, but
    // the second driver records no link.
    EXPECT_EQ(link(second, "Led-1"), "Linkable::createLinks Led-1\n");
    EXPECT_EQ(second.getLinks(), "");
    EXPECT_EQ(parts[1]->linkedTo, static_cast<Linkable*>(&first));
    // Linking again appends nothing but prints again.
    EXPECT_EQ(link(first, "Led-1"), "Linkable::createLinks Led-1\n");
    // Linking the same component again does not add a second entry.
    EXPECT_EQ(first.getLinks(), "Led-1,");
}

TEST_F(LinkTest, LinkComponentTogglesAndRenumbers)
{
    Driver driver("Diode-1");
    link(driver, "Led-12,Led-1,Motor-3");
    // linkComponent toggles: Led-1 is already linked, so it is removed and loses its driver and
    // its number.
    driver.linkComponent(parts[1].get());  // unlink Led-1
    EXPECT_EQ(driver.getLinks(), "Led-12,Motor-3,");
    EXPECT_EQ(parts[1]->linkedTo, nullptr);
    EXPECT_EQ(parts[1]->linkNumber, -1);
    EXPECT_EQ(parts[0]->linkNumber, 0);
    // The remaining links are renumbered in list order: Led-12 gets 0 and Motor-3 gets 1.
    EXPECT_EQ(parts[2]->linkNumber, 1);
    // Lamp-4 is not linked yet, so it is appended and numbered 2.
    driver.linkComponent(parts[3].get());  // link Lamp-4
    EXPECT_EQ(driver.getLinks(), "Led-12,Motor-3,Lamp-4,");
    EXPECT_EQ(parts[3]->linkNumber, 2);
    EXPECT_EQ(driver.getLinkedComp(2), parts[3].get());
    // Index 3 is past the end of a three-item list and yields nullptr.
    EXPECT_EQ(driver.getLinkedComp(3), nullptr);
}

TEST_F(LinkTest, LinkingModeIsHeldByOneLinkableAtATime)
{
    Driver first("Diode-1");
    Driver second("Diode-2");
    link(first, "Led-1");
    link(second, "Motor-3");
    // startLinking sets current_linkable and numbers this driver's components, so Led-1 gets 0.
    first.startLinking();
    EXPECT_EQ(current_linkable, static_cast<Linkable*>(&first));
    EXPECT_EQ(parts[1]->linkNumber, 0);
    // Switching to another driver clears the first driver's numbers to -1 and numbers its own.
    second.startLinking();
    EXPECT_EQ(current_linkable, static_cast<Linkable*>(&second));
    EXPECT_EQ(parts[1]->linkNumber, -1);
    EXPECT_EQ(parts[2]->linkNumber, 0);
    // Static call: clears current_linkable and the numbers of its components.
    Linkable::stopLinking();
    EXPECT_EQ(current_linkable, nullptr);
    EXPECT_EQ(parts[2]->linkNumber, -1);
    // showLinks sets the numbers (true) or clears them (false) for this driver's components.
    second.showLinks(true);
    EXPECT_EQ(parts[2]->linkNumber, 0);
    second.showLinks(false);
    EXPECT_EQ(parts[2]->linkNumber, -1);
}

TEST_F(LinkTest, DestroyingTheDriverReleasesItsComponents)
{
    {
        Driver driver("Diode-1");
        link(driver, "Led-1,Motor-3");
        // The driver is destroyed while it still holds linking mode.
        driver.startLinking();
    }
    EXPECT_EQ(current_linkable, nullptr);
    for (int i : {1, 2}) {
        // Indices 1 and 2 are Led-1 and Motor-3, the two components that driver linked.
        EXPECT_EQ(parts[static_cast<std::size_t>(i)]->linkedTo, nullptr);
        EXPECT_EQ(parts[static_cast<std::size_t>(i)]->linkNumber, -1);
    }
}

class Dial : public Dialed
{
public:
    // Registers the dial properties in a Main group with flags 0.
    Dial() : Dialed("Potentiometer", "Pot-1") { addPropGroup({"Main", dialProps(), 0}); }
    // Counts its calls and clears valueChanged, so tests can see when and how often an update step
    // ran.
    void updateStep() override
    {
        ++updates;
        valueChanged = false;
    }
    int updates = 0;
};

using DialTest = CircuitTest;

TEST_F(DialTest, DialProperties)
{
    Dial dial;
    // A new dial is not a slider, and construction leaves valueChanged set.
    EXPECT_EQ(dial.getPropStr("Slider"), "false");
    EXPECT_TRUE(dial.valueChanged);
    struct Case
    {
        std::string scale;
        double expected;
    };
    // Zero and negative scales are refused and keep the earlier 2; 0.5 is accepted.
    const std::vector<Case> cases = {{"2", 2}, {"0", 2}, {"-1", 2}, {"0.5", 0.5}};
    for (const Case& c : cases) {
        dial.setPropStr("Scale", c.scale);
        EXPECT_DOUBLE_EQ(dial.getScale(), c.expected) << c.scale;
    }
    dial.setPropStr("Slider", "true");
    EXPECT_TRUE(dial.isSlider());
    const auto& list = sim()->getUpdateList();
    // The dial is expected to be in the simulation's update list.
    EXPECT_NE(std::find(list.begin(), list.end(), static_cast<Updatable*>(&dial)), list.end());
}

TEST_F(DialTest, DialChangedRunsTheUpdateOnlyWhileStopped)
{
    Dial dial;
    dial.valueChanged = false;
    // While stopped, dialChanged runs updateStep at once, so updates becomes 1 and the flag ends
    // cleared.
    dial.dialChanged();
    EXPECT_EQ(dial.updates, 1);
    EXPECT_FALSE(dial.valueChanged);

    startRun();
    // Read after startRun, so any steps run while starting are not counted as caused by
    // dialChanged.
    const int before = dial.updates;
    dial.dialChanged();
    EXPECT_EQ(dial.updates, before);
    // While running, dialChanged only sets the flag and leaves the step to the run.
    EXPECT_TRUE(dial.valueChanged);
    // The next run of the circuit performs the pending step, which clears the flag.
    sim()->runCircuit();
    EXPECT_FALSE(dial.valueChanged);
    stopRun();
}

}  // namespace
