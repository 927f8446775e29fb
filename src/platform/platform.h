#pragma once
// The few operating-system services the engine needs, in one place so the
// rest of the code never calls them directly.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The user's Documents folder, as an absolute path: $XDG_DOCUMENTS_DIR when
// it is set and not empty, otherwise $HOME/Documents. The folder itself is
// created when it is missing (its parent must exist). Empty when neither
// variable gives a usable folder (HOME unset, not a directory, or the folder
// cannot be created).
std::optional<std::filesystem::path> documents_folder();

// The running executable's own path (from /proc/self/exe); empty when the
// system cannot tell.
std::filesystem::path executable_path();

// The engine never owns a window here; there is nothing to hide. Kept so the
// start-up sequence reads the same on every platform.
void hide_console_window();

// This process's id.
unsigned long process_id();

// Lets the process open as many files and sockets as the system allows it:
// raises the soft open-file limit to the hard one. A host's stray
// connections then meet the system's limit, not a low default. False, with
// the reason in `*error` when given, when the limit cannot be raised.
bool raise_open_file_limit(std::string* error = nullptr);

}  // namespace platform
