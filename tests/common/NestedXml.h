#pragma once

// XML documents nested to a given depth, for the readers' tables: a data
// file may nest its elements 256 levels deep, and no deeper.

#include <ostream>
#include <string>

#include "common/TestNames.h"

namespace nested_xml {

// `inner` inside `levels` elements named `name`, each inside the one before.
inline std::string nested(const std::string& name, int levels, const std::string& inner = "")
{
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// A document whose elements nest `levels` deep, root included, and whether
// the readers read it.
struct Depth
{
    const char* label;
    int levels;
    bool read;
};

inline void PrintTo(const Depth& depth, std::ostream* os)
{
    *os << depth.label;
}

inline const Depth kDepths[] = {{"AtTheLimit", 256, true}, {"OneLevelDeeper", 257, false}};

// The test name of a case, for INSTANTIATE_TEST_SUITE_P.
inline const auto depth_name = tarnek_test::named_by(&Depth::label);

}  // namespace nested_xml
