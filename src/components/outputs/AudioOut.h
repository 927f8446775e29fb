#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "kernel/eResistor.h"

class ItemDescriptor;

// A loudspeaker or buzzer at a circuit's output. It plays nothing: it is an
// electrical load only, a resistance of "Impedance" (8 Ω after
// construction) between "<id>-lPin" and "<id>-rPin". "Buzzer" is kept with
// the item and changes nothing electrically.
//
// With both pins wired it queues one event 1 ps into a run; the event does
// nothing itself but gives the run a time point at which it settles and
// samples.
class AudioOut : public Comp2Pin, public eResistor
{
public:
    AudioOut(std::string type, std::string id);
    ~AudioOut() override;

    // Drops a queued event.
    void initialize() override;
    // The resistor's stamp, then the event 1 ps ahead when both pins have a
    // node.
    void stamp() override;
    void runEvent() override {}

    bool isBuzzer() const { return m_buzzer.load(); }
    void setBuzzer(bool buzzer) { m_buzzer.store(buzzer); }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    std::atomic<bool> m_buzzer{false};
};
