/*
 * Builds the immutable descriptor by moving the four texts into its const fields and storing the
 * construct function as given.
 */
#include "framework/ItemDescriptor.h"

#include <utility>

ItemDescriptor::ItemDescriptor(std::string name_, std::string category_, std::string icon_, std::string type_,
                               ConstructFn construct_)
    : name(std::move(name_)),
      category(std::move(category_)),
      icon(std::move(icon_)),
      type(std::move(type_)),
      construct(construct_)
{
}
