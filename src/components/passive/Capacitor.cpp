/*
 * The plain capacitor only forwards its type and id to the shared capacitor base.
 */
#include "components/passive/Capacitor.h"

#include "framework/ItemClasses.h"

Capacitor::Capacitor(std::string type, std::string id) : CapacitorBase(std::move(type), std::move(id)) {}

ITEM_CLASS(Capacitor, "Capacitor")
