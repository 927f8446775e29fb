#pragma once

#include <functional>
#include <optional>
#include <string>

// The console the package editor prompts on. The prompts go to standard
// output; the answers come from a line source. The engine's source answers
// at once as at the end of input (no line), so a prompt never waits on
// standard input while host messages queue; tests install scripted lines.
namespace package_console {

// One answer line without its line end; none at the end of input.
using LineSource = std::function<std::optional<std::string>()>;

// Replaces the source; an empty function restores the end of input.
void set_line_source(LineSource source);
std::optional<std::string> read_line();

}  // namespace package_console
