/*
 * Holds the one line source that package editor prompts read from, and returns its next line, or
 * the end of input when none is set.
 */
#include "components/subcircuits/PackageConsole.h"

#include <utility>

namespace package_console {

namespace {

// Host thread only, as every prompt.
LineSource& line_source()
{
    static LineSource source;
    return source;
}

}  // namespace

void set_line_source(LineSource source)
{
    line_source() = std::move(source);
}

std::optional<std::string> read_line()
{
    const LineSource& source = line_source();
    if (!source)
        return std::nullopt;
    return source();
}

}  // namespace package_console
