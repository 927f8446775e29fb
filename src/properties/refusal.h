#pragma once

#include <string>
#include <type_traits>

#include "properties/numberText.h"

// How a setter refuses a value it cannot take: it changes nothing, answers
// false (so a host update reports the refusal), and leaves one line on
// standard error naming the item, the property, the refused text and why:
//
//     Error: <item> <property>: "<text>" <reason>
//
// "<item> " is left out for a property that belongs to no item. A run goes on.

// Writes that line and returns false, so a setter can end with it.
bool refuse_value(const std::string& item, const std::string& property, const std::string& text,
                  const std::string& reason);

// A number as the line shows it: an integer in full, any other number as
// format_double writes it.
template <typename T>
std::string refused_text(T value)
{
    if constexpr (std::is_integral_v<T>)
        return std::to_string(value);
    else
        return format_double(value);
}

template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
bool refuse_value(const std::string& item, const std::string& property, T value, const std::string& reason)
{
    return refuse_value(item, property, refused_text(value), reason);
}

// The reason for "nan", "inf" and numbers beyond the double range.
inline constexpr const char* kNotFinite = "is not a finite number";

// The checks of a validating setter. Each answers true for a value that
// passes it and refuses any other with its own reason, so that one line
//
//     if (!accept_above(getId(), "Gain", gain, 0))
//         return false;
//
// is the whole validation. NaN passes none of them.

namespace refusal_detail {
// Keeps a bound from taking part in deducing the value's type: `accept_above(
// id, "Size", size, 0)` compares an int, `accept_above(id, "Gain", gain, 0)`
// a double.
template <typename T>
struct Same
{
    using type = T;
};
}  // namespace refusal_detail

template <typename T>
using RefusalBound = typename refusal_detail::Same<T>::type;

bool accept_finite(const std::string& item, const std::string& property, double value);

template <typename T>
bool accept_above(const std::string& item, const std::string& property, T value, RefusalBound<T> bound)
{
    return value > bound || refuse_value(item, property, value, "is not above " + refused_text(bound));
}

template <typename T>
bool accept_at_least(const std::string& item, const std::string& property, T value, RefusalBound<T> bound)
{
    return value >= bound || refuse_value(item, property, value, "is less than " + refused_text(bound));
}

template <typename T>
bool accept_at_most(const std::string& item, const std::string& property, T value, RefusalBound<T> bound)
{
    return value <= bound || refuse_value(item, property, value, "is more than " + refused_text(bound));
}

template <typename T>
bool accept_within(const std::string& item, const std::string& property, T value, RefusalBound<T> low,
                   RefusalBound<T> high)
{
    return (value >= low && value <= high)
           || refuse_value(item, property, value, "is not within " + refused_text(low) + " to " + refused_text(high));
}
