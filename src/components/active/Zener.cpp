/*
 * A Diode built in zener mode that offers the zener model names as its choices.
 */
#include "components/active/Zener.h"

#include "framework/ItemClasses.h"
#include "kernel/DiodeModel.h"

Zener::Zener(std::string type, std::string id) : Diode(std::move(type), std::move(id), true)
{
    m_enumUids = zener_model_names();
    m_enumNames = m_enumUids;
}

ITEM_CLASS(Zener, "Zener")
