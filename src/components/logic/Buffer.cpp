/*
 * Builds a one-input buffer on the Gate base, with its own output-enable pin and tristate switched
 * off until the Tristate property turns it on.
 */
#include "components/logic/Buffer.h"

#include "framework/IoPin.h"
#include "framework/ItemClasses.h"

Buffer::Buffer(std::string type, std::string id) : Gate(std::move(type), id, 1)
{
    setOePin(new IoPin(id + "-Pin_outEnable", 0, this, IoPin::input));
    setTristate(false);

    addPropGroup({"Main", {}, 0}, true);
    addElectricAndTiming(joinProps(
        {getInputProps(), {invertInputsProp(), tristateProp(2)}, IoComponent::getOutputProps(), getOutputTypeProps()}));
}

ITEM_CLASS(Buffer, "Buffer")
