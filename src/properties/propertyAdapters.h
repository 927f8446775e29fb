#pragma once

#include "properties/comProperty.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

// Typed adapters: each exposes one field of a component of class T as a
// property, through the class's getter and setter. Getter and setter may be
// virtual; the call then dispatches on the component's actual class.
// Const and non-const getters are both accepted.

namespace property_detail {

template <class R, class T, class Getter>
std::function<R()> bind_getter(T* component, Getter getter)
{
    return [component, getter]() -> R { return (component->*getter)(); };
}

// A setter may return bool to refuse a value it cannot take (the field then
// keeps its value and the property reports that nothing was applied); a
// setter returning nothing always counts as applied.
template <class V, class T, class Setter>
std::function<bool(V)> bind_setter(T* component, Setter setter)
{
    return [component, setter](V value) -> bool {
        if constexpr (std::is_same_v<decltype((component->*setter)(value)), bool>) {
            return (component->*setter)(value);
        } else {
            (component->*setter)(value);
            return true;
        }
    };
}

// Truncates toward zero; values outside the int range clamp to it and a value
// that is not a number gives 0, instead of undefined behaviour.
inline int to_int_truncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace property_detail

template <class T>
class doubleProp : public numProp
{
public:
    template <class Getter, class Setter>
    doubleProp(const std::string& name, const std::string& caption, const std::string& unit, T* component,
               Getter getter, Setter setter, int flags, const std::string& type)
        : numProp(name, caption, unit, type, flags),
          m_get(property_detail::bind_getter<double>(component, getter)),
          m_set(property_detail::bind_setter<double>(component, setter))
    {
    }

    bool setValStr(const std::string& text) override
    {
        bool ok = true;
        const double value = parseValue(text, &ok);
        return ok && m_set(value);
    }
    std::string getValStr() override { return formatValue(m_get()); }
    double getValue() override { return m_get(); }

private:
    std::function<double()> m_get;
    std::function<bool(double)> m_set;
};

template <class T>
class intProp : public numProp
{
public:
    template <class Getter, class Setter>
    intProp(const std::string& name, const std::string& caption, const std::string& unit, T* component, Getter getter,
            Setter setter, int flags, const std::string& type)
        : numProp(name, caption, unit, type, flags),
          m_get(property_detail::bind_getter<int>(component, getter)),
          m_set(property_detail::bind_setter<int>(component, setter))
    {
    }

    bool setValStr(const std::string& text) override
    {
        bool ok = true;
        const double value = parseValue(text, &ok);
        return ok && m_set(property_detail::to_int_truncated(value));
    }
    std::string getValStr() override { return formatValue(static_cast<double>(m_get())); }
    double getValue() override { return static_cast<double>(m_get()); }

private:
    std::function<int()> m_get;
    std::function<bool(int)> m_set;
};

template <class T>
class boolProp : public comProperty
{
public:
    template <class Getter, class Setter>
    boolProp(const std::string& name, const std::string& caption, const std::string& unit, T* component, Getter getter,
             Setter setter, int flags, const std::string& type)
        : comProperty(name, caption, unit, type, flags),
          m_get(property_detail::bind_getter<bool>(component, getter)),
          m_set(property_detail::bind_setter<bool>(component, setter))
    {
    }

    // Only the exact text "true" is true; every other text sets false.
    bool setValStr(const std::string& text) override { return m_set(text == "true"); }
    std::string getValStr() override { return m_get() ? "true" : "false"; }

private:
    std::function<bool()> m_get;
    std::function<bool(bool)> m_set;
};

template <class T>
class stringProp : public strBaseProp
{
public:
    template <class Getter, class Setter>
    stringProp(const std::string& name, const std::string& caption, const std::string& unit, T* component,
               Getter getter, Setter setter, int flags, const std::string& type)
        : strBaseProp(name, caption, unit, type, flags),
          m_get(property_detail::bind_getter<std::string>(component, getter)),
          m_set(property_detail::bind_setter<std::string>(component, setter))
    {
    }

    bool setValStr(const std::string& text) override { return m_set(unescapeXml(text)); }
    std::string getValStr() override { return m_get(); }
    std::string toString() override { return escapeXml(m_get()); }

private:
    std::function<std::string()> m_get;
    std::function<bool(std::string)> m_set;
};
