/*
 * Resolves and checks paths for reading package files. Paths are made absolute and weakly
 * canonical, and a path counts as inside a root only when its resolved form lies strictly below
 * the resolved root. Each lookup goes through once_per_load, keyed by the path text or by the root
 * and path pair. data_roots lists the circuit's "data" folder, then the program's data folder.
 */
#include "components/subcircuits/DataFolders.h"

#include <system_error>
#include <utility>

#include <tinyxml.h>

#include "utils/xmlFile.h"

namespace fs = std::filesystem;

std::optional<fs::path> resolved_path(const fs::path& path)
{
    // Resolving a path reads every link on its way.
    return once_per_load(path.native(), [&path]() -> std::optional<fs::path> {
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error);
        // Any resolution error yields no path, which lies_inside treats as outside.
        if (error)
            return std::nullopt;
        fs::path canonical = fs::weakly_canonical(absolute, error);
        if (error)
            return std::nullopt;
        return canonical;
    });
}

bool path_exists(const std::string& path)
{
    return once_per_load(path, [&path] {
        std::error_code error;
        return fs::exists(fs::u8path(path), error);
    });
}

std::shared_ptr<const TiXmlDocument> package_document(const std::string& path, const std::string& caller)
{
    return once_per_load(
        path, [&] { return std::make_shared<const TiXmlDocument>(load_xml_file(path, caller)); },
        [](const std::shared_ptr<const TiXmlDocument>& document) { return !document->Error(); });
}

std::vector<fs::path> data_roots(const Circuit* circuit)
{
    std::vector<fs::path> roots;
    // E.g. a circuit saved as "/proj/amp.sim" gives "/proj/data"; an unsaved circuit adds no root.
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
    return once_per_load(std::make_pair(root.native(), path.native()), [&] {
        const std::optional<fs::path> resolvedRoot = resolved_path(root);
        const std::optional<fs::path> resolved = resolvedRoot ? resolved_path(path) : std::nullopt;
        if (!resolved)
            return false;
        const fs::path relative = resolved->lexically_relative(*resolvedRoot);
        // E.g. with root "/d", "/d/x/a.package" gives "x/a.package" and lies inside, "/d" itself
        // gives "." and is refused, and "/e/f" gives "../e/f" and is refused.
        return !relative.empty() && relative != "." && *relative.begin() != "..";
    });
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
    // A relative text is joined to the app folder; an absolute one, or any text with no app
    // folder, is used as it stands.
    if (path.is_absolute() || appFolder.empty())
        return path;
    return fs::u8path(appFolder) / path;
}
