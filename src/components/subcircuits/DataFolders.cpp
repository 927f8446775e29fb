#include "components/subcircuits/DataFolders.h"

#include <system_error>
#include <unordered_map>

#include <tinyxml.h>

#include "utils/xmlFile.h"

namespace fs = std::filesystem;

namespace {

// Resolving a path reads every link on its way.
struct ResolvedPaths
{
    std::unordered_map<fs::path::string_type, std::optional<fs::path>> byPath;
};

// Whether a path lies inside a root, by root and path.
struct InsideAnswers
{
    std::unordered_map<fs::path::string_type, bool> byRootAndPath;
};

// Whether something exists at a path, by path.
struct ExistingPaths
{
    std::unordered_map<std::string, bool> byPath;
};

// Package files read whole, by path.
struct PackageDocuments
{
    std::unordered_map<std::string, std::shared_ptr<const TiXmlDocument>> byPath;
};

}  // namespace

std::optional<fs::path> resolved_path(const fs::path& path)
{
    ResolvedPaths* cache = current_load_cache<ResolvedPaths>();
    if (cache) {
        auto found = cache->byPath.find(path.native());
        if (found != cache->byPath.end())
            return found->second;
    }
    std::optional<fs::path> resolved;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (!error) {
        fs::path canonical = fs::weakly_canonical(absolute, error);
        if (!error)
            resolved = std::move(canonical);
    }
    if (cache)
        cache->byPath.emplace(path.native(), resolved);
    return resolved;
}

bool path_exists(const std::string& path)
{
    ExistingPaths* cache = current_load_cache<ExistingPaths>();
    if (cache) {
        auto found = cache->byPath.find(path);
        if (found != cache->byPath.end())
            return found->second;
    }
    std::error_code error;
    const bool exists = fs::exists(fs::u8path(path), error);
    if (cache)
        cache->byPath.emplace(path, exists);
    return exists;
}

std::shared_ptr<const TiXmlDocument> package_document(const std::string& path, const std::string& caller)
{
    PackageDocuments* cache = current_load_cache<PackageDocuments>();
    if (cache) {
        auto found = cache->byPath.find(path);
        if (found != cache->byPath.end())
            return found->second;
    }
    auto document = std::make_shared<const TiXmlDocument>(load_xml_file(path, caller));
    if (cache && !document->Error())
        cache->byPath.emplace(path, document);
    return document;
}

std::vector<fs::path> data_roots(const Circuit* circuit)
{
    std::vector<fs::path> roots;
    if (circuit && !circuit->getFilePath().empty())
        roots.push_back(fs::u8path(circuit->getFilePath()).parent_path() / "data");
    if (!data_folder.empty())
        roots.push_back(fs::u8path(data_folder));
    return roots;
}

bool lies_inside(const fs::path& path, const fs::path& root)
{
    if (path.empty() || root.empty())
        return false;
    InsideAnswers* cache = current_load_cache<InsideAnswers>();
    fs::path::string_type key;
    if (cache) {
        key = root.native() + fs::path::string_type(1, '\0') + path.native();
        auto found = cache->byRootAndPath.find(key);
        if (found != cache->byRootAndPath.end())
            return found->second;
    }
    bool inside = false;
    const std::optional<fs::path> resolvedRoot = resolved_path(root);
    const std::optional<fs::path> resolved = resolvedRoot ? resolved_path(path) : std::nullopt;
    if (resolved) {
        const fs::path relative = resolved->lexically_relative(*resolvedRoot);
        inside = !relative.empty() && relative != "." && *relative.begin() != "..";
    }
    if (cache)
        cache->byRootAndPath.emplace(std::move(key), inside);
    return inside;
}

bool lies_inside_any(const fs::path& path, const std::vector<fs::path>& roots)
{
    for (const fs::path& root : roots) {
        if (lies_inside(path, root))
            return true;
    }
    return false;
}

fs::path from_app_folder(const std::string& text, const std::string& appFolder)
{
    const fs::path path = fs::u8path(text);
    if (path.is_absolute() || appFolder.empty())
        return path;
    return fs::u8path(appFolder) / path;
}
