#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;
class Pin;

// An ultrasonic distance sensor of the HC-SR04 kind. The distance is the
// voltage of its input pin "<id>-inpin", read as metres (1 V is 1 m). A
// trigger of at least 10 us on "<id>-trigpin" (above 2.5 V) makes it answer
// 200 us after the trigger falls with a 5 V echo on "<id>-outpin" as long as
// sound at 344 m/s takes to the obstacle and back: V x 2000 / 0.344 + 0.5
// microseconds, cut to whole microseconds and held within 116 ... 38000 us.
// The distance is read once, when the trigger falls. "-vccpin" and
// "-gndpin" are drawn only.
//
// A trigger that ends while an echo is pending or running sets a new echo
// length; its event is refused as a repeat, so the running echo is
// lengthened by the new length.
//
// Threads: the element operations run on the step thread; the sensor has no
// properties.
class SR04 : public Component, public eElement
{
public:
    static constexpr int kMinEcho = 116;    // microseconds
    static constexpr int kMaxEcho = 38000;  // microseconds

    SR04(std::string type, std::string id);
    ~SR04() override;

    // Forgets any trigger and pending echo.
    void initialize() override;
    // Watches the trigger; the echo starts low.
    void stamp() override;
    // Times the trigger.
    void voltChanged() override;
    // Starts or ends the echo.
    void runEvent() override;

    // The echo length in microseconds for a distance voltage: limited while
    // it is still a real number, so any voltage gives a length in range (a
    // voltage that is not a number gives the shortest).
    static int echoLength(double volts);

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Step thread only.
    std::uint64_t m_riseTime = 0;
    bool m_trigWasHigh = false;
    int m_echoLength = 0;

    Pin* m_inPin = nullptr;
    Pin* m_trigPin = nullptr;
    IoPin* m_echoPin = nullptr;
};
