#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eElement.h"

class IoPin;
class ItemDescriptor;

// A humidity and temperature sensor of the DHT22/DHT11 kind, seen from its
// one data line "<id>-inPin"; the supply and spare pins ("-vccPin",
// "-gdnPin", "-ncPin") are drawn only. The values it reports are fixed:
// 22.5 degrees Celsius and 68.5 percent.
//
// While idle the sensor listens (input mode) and times every low of the
// line against 2.5 V. A low longer than 1 ms (DHT22) or 18 ms (DHT11),
// once released, is a start signal: 30 us later the sensor answers on its
// own events, as an open collector, with 80 us low, 80 us high, then for
// each of the 40 frame bits (bit 39 first) 50 us low and 70 us (a 1) or
// 27 us (a 0) high, a last 50 us low, and goes back to listening. It
// watches no edges while it answers.
//
// Threads: the element operations run on the step thread. The model is set
// by the host and read by the step: the model, its start minimum and its
// frame are atomics, and a change reaches the bits of an answer under way
// that are not sent yet. The two increments are stored for the host only.
class Dht22 : public Component, public eElement
{
public:
    static constexpr double kTemperature = 22.5;  // degrees Celsius
    static constexpr double kHumidity = 68.5;     // percent

    Dht22(std::string type, std::string id);
    ~Dht22() override;

    // Listening: input mode, the line watched.
    void stamp() override;
    // Times the lows of the line and starts an answer.
    void voltChanged() override;
    // One step of the answer.
    void runEvent() override;

    // "DHT22" or "DHT11".
    std::string getModel() const;
    // The exact text "DHT22" selects the DHT22, any other the DHT11.
    void setModel(std::string model);
    double getTempInc() const { return m_tempInc; }
    // Cut to one decimal toward zero.
    void setTempInc(double inc);
    double getHumiInc() const { return m_humiInc; }
    void setHumiInc(double inc);

    // The 40-bit frame of the present model, bit 39 first on the line.
    std::uint64_t getData() const { return m_data.load(); }
    // The frame of a model for the sensor's values.
    static std::uint64_t frame(bool dht22);
    IoPin* dataPin() const { return m_pinData; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<bool> m_isDht22{true};
    std::atomic<std::uint64_t> m_minStart;
    std::atomic<std::uint64_t> m_data;

    // Step thread only.
    bool m_lineWasHigh = true;
    std::uint64_t m_fallTime = 0;
    std::uint64_t m_bitMask = 0;
    bool m_sending = false;
    bool m_lineLow = false;

    double m_tempInc = 0.5;
    double m_humiInc = 5.0;
    IoPin* m_pinData = nullptr;
};
