#include "components/subcircuits/DataFolders.h"

#include <system_error>

#include "framework/Circuit.h"

namespace fs = std::filesystem;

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
    auto resolve = [](const fs::path& p, fs::path& out) {
        std::error_code error;
        const fs::path absolute = fs::absolute(p, error);
        if (error)
            return false;
        out = fs::weakly_canonical(absolute, error);
        return !error;
    };
    fs::path resolvedRoot;
    fs::path resolved;
    if (!resolve(root, resolvedRoot) || !resolve(path, resolved))
        return false;
    const fs::path relative = resolved.lexically_relative(resolvedRoot);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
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
