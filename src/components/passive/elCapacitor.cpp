/*
 * An electrolytic capacitor step: after the base reactive update, it flags itself crashed while
 * pin 0 sits more than 1 uV below pin 1.
 */
#include "components/passive/elCapacitor.h"

#include "framework/ItemClasses.h"
#include "kernel/ePin.h"

elCapacitor::elCapacitor(std::string type, std::string id) : CapacitorBase(std::move(type), std::move(id)) {}

void elCapacitor::updateStep()
{
    Reactive::updateStep();
    const double v = getEpin(0)->getVolt() - getEpin(1)->getVolt();
    crashed = v < -1e-6;
}

ITEM_CLASS(elCapacitor, "elCapacitor")
