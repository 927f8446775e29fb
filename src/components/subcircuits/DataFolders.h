#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Circuit.h"

class TiXmlDocument;

// Where package and subcircuit files may be read from: the application's
// "data" folder and, while a file of the circuit is being read, the "data"
// folder beside that file. Names come from circuit texts, set files and the
// host, so a path is judged after its links and ".." are resolved: no name
// leads a reader out of these folders.

// During a circuit load a tree of subcircuits names the same few files
// once per instance: what does not change inside one load (where a path
// leads, the text of a file read whole) is found once per load, in the
// current circuit's load cache (Circuit::loadCache). Outside a load every
// call goes to the file system. A file that cannot be read is tried again,
// and reported again, each time it is asked for.

// The current circuit's load cache of type T; null outside a load.
template <class T>
T* current_load_cache()
{
    Circuit* circuit = Circuit::self();
    return circuit ? circuit->loadCache<T>() : nullptr;
}

// What `find()` gives for `key`, found once per circuit load: kept in the
// load's cache unless `keep` refuses it (a file that could not be read is
// tried, and reported, again). Outside a load `find` runs every time. Each
// place that calls it has a cache of its own: `find` is a lambda, so
// `Found` is a type of its own there.
template <class Key, class Find, class Keep>
auto once_per_load(const Key& key, Find find, Keep keep) -> decltype(find())
{
    struct Found
    {
        std::map<Key, decltype(find())> byKey;
    };
    Found* cache = current_load_cache<Found>();
    if (cache) {
        auto found = cache->byKey.find(key);
        if (found != cache->byKey.end())
            return found->second;
    }
    auto value = find();
    if (cache && keep(value))
        cache->byKey.emplace(key, value);
    return value;
}

template <class Key, class Find>
auto once_per_load(const Key& key, Find find) -> decltype(find())
{
    return once_per_load(key, find, [](const auto&) { return true; });
}

// The path made absolute, with links and ".." resolved (a part that does
// not exist resolved by its text); none when that fails.
std::optional<std::filesystem::path> resolved_path(const std::filesystem::path& path);

// Whether something exists at the path (a link followed).
bool path_exists(const std::string& path);

// The package file's document as load_xml_file reads it, `caller` naming
// the reader in the line about a file it cannot read.
std::shared_ptr<const TiXmlDocument> package_document(const std::string& path, const std::string& caller);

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
