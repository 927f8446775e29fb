#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Circuit;

// Where package and subcircuit files may be read from: the application's
// "data" folder and, while a file of the circuit is being read, the "data"
// folder beside that file. Names come from circuit texts, set files and the
// host, so a path is judged after its links and ".." are resolved: no name
// leads a reader out of these folders.

// The "data" folder beside the circuit's file (when it has one), then the
// application's data folder (when it is known).
std::vector<std::filesystem::path> data_roots(const Circuit* circuit);

// True when the path, with links and ".." resolved (a part that does not
// exist resolved by its text), lies below the resolved root; the root
// itself is not below it.
bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& root);
bool lies_inside_any(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots);

// A path named by a circuit text or the host: a relative one is taken from
// the application folder (the engine's working folder means nothing to the
// host).
std::filesystem::path from_app_folder(const std::string& text, const std::string& appFolder);
