#include "components/subcircuits/SubCircuit.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include <tinyxml.h>

#include "components/electromechanical/Tunnel.h"
#include "components/subcircuits/DataFolders.h"
#include "components/subcircuits/LogicSubc.h"
#include "components/subcircuits/ModuleSubc.h"
#include "framework/Circuit.h"
#include "framework/ComponentSetLoader.h"
#include "framework/ItemClasses.h"
#include "framework/ItemLine.h"
#include "framework/Linkable.h"
#include "framework/Node.h"
#include "framework/Pin.h"
#include "properties/comProperty.h"
#include "properties/propertyAdapters.h"
#include "utils/utils.h"

namespace fs = std::filesystem;

namespace {

// The resolved form of a path, by which a file being read is recognised.
std::string file_key(const std::string& path)
{
    return once_per_load(path, [&path] {
        const fs::path file = fs::u8path(path);
        if (const std::optional<fs::path> resolved = resolved_path(file))
            return resolved->u8string();
        std::error_code error;
        const fs::path absolute = fs::absolute(file, error);
        return error ? path : absolute.u8string();
    });
}

// The subcircuit files being read, outermost first (host thread only).
std::vector<std::string>& files_being_read()
{
    static std::vector<std::string> files;
    return files;
}

// For the reading of one subcircuit file: the circuit's file path names
// the file (files are looked for beside it first) and the file is on the
// list of files being read. Both are given back however the reading ends.
class ReadingFile
{
public:
    ReadingFile(Circuit* circuit, const std::string& path) : m_circuit(circuit)
    {
        if (m_circuit) {
            m_savedPath = m_circuit->getFilePath();
            m_circuit->setFilePath(path);
        }
        files_being_read().push_back(file_key(path));
    }
    ~ReadingFile()
    {
        files_being_read().pop_back();
        if (m_circuit)
            m_circuit->setFilePath(m_savedPath);
    }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

private:
    Circuit* m_circuit;
    std::string m_savedPath;
};

// Whether the subcircuit `name` may read its circuit file now; says why
// not. A subcircuit is never built inside itself, and files nest only so
// deep: the stack of a circuit text must not run out.
bool may_nest(const std::string& name, const std::string& circuitFile)
{
    const std::vector<std::string>& reading = files_being_read();
    if (std::find(reading.begin(), reading.end(), file_key(circuitFile)) != reading.end()) {
        std::cerr << "SubCircuit::construct: " << name << ": " << circuitFile
                  << " is being read already: a subcircuit is not built inside itself" << std::endl;
        return false;
    }
    if (reading.size() >= SubCircuit::kMaxNesting) {
        std::cerr << "SubCircuit::construct: " << name << ": subcircuit files nest deeper than "
                  << SubCircuit::kMaxNesting << " levels" << std::endl;
        return false;
    }
    return true;
}

// Where a subcircuit's files are: its folder and the data folder it was
// found in, which the folder and the files must not leave.
struct SubcircuitFiles
{
    fs::path root;
    std::string folder;
    std::string package;
    std::string logicSymbol;
    std::string circuit;
};

SubcircuitFiles find_files(const std::string& folderText, const std::string& name)
{
    SubcircuitFiles files;
    files.folder = find_data_file(folderText.empty() ? name : folderText + "/" + name);
    files.root = fs::u8path(data_folder);
    Circuit* circuit = Circuit::self();
    if (circuit && !circuit->getFilePath().empty()) {
        const fs::path beside = fs::u8path(circuit->getFilePath()).parent_path() / "data";
        if (starts_with(files.folder, beside.u8string() + "/"))
            files.root = beside;
    }
    const std::string base = files.folder + "/" + name;
    files.package = base + ".package";
    files.logicSymbol = base + "_LS.package";
    files.circuit = base + ".sim1";
    return files;
}

// The folder and every file of it that exists lie inside the root, and
// the files are regular files (a pipe or a folder is never opened).
bool files_confined(const SubcircuitFiles& files)
{
    if (!lies_inside(fs::u8path(files.folder), files.root))
        return false;
    for (const std::string& file : {files.package, files.logicSymbol, files.circuit}) {
        const fs::path path = fs::u8path(file);
        std::error_code error;
        if (!lies_inside(path, files.root) || (fs::exists(path, error) && !fs::is_regular_file(path, error)))
            return false;
    }
    return true;
}

// Where a subcircuit's files are found from the folder its set file names
// and the file being read, and which of them exist.
struct LocatedFiles
{
    SubcircuitFiles files;
    bool confined = false;
    // Looked for only when the files are confined.
    bool hasPackage = false;
    bool hasLogicSymbol = false;
};

// Found once per load for each file being read (the circuit's file path),
// folder text and name.
LocatedFiles locate_files(const std::string& folderText, const std::string& name)
{
    const Circuit* circuit = Circuit::self();
    return once_per_load(std::make_tuple(circuit ? circuit->getFilePath() : std::string(), folderText, name), [&] {
        LocatedFiles located;
        located.files = find_files(folderText, name);
        located.confined = files_confined(located.files);
        if (located.confined) {
            located.hasPackage = path_exists(located.files.package);
            located.hasLogicSymbol = path_exists(located.files.logicSymbol);
        }
        return located;
    });
}

// What the set files say of the item's folder; the answer for a set file
// that cannot be read is not kept (it is read, and reported, again).
ComponentSetLoader::ItemFolder item_folder(const std::string& name)
{
    return once_per_load(
        name, [&name] { return current_set_loader->findItemFolder(name, "SubCircuit::construct"); },
        [](const ComponentSetLoader::ItemFolder& listed) {
            return listed.status != ComponentSetLoader::ItemFolder::Status::Unreadable;
        });
}

// The subcircuit file's text; empty, and a line on standard error, when it
// cannot be read.
std::string circuit_text(const std::string& path)
{
    const std::optional<std::string> text = once_per_load(
        path,
        [&path]() -> std::optional<std::string> {
            std::error_code error;
            const fs::path file = fs::u8path(path);
            // A pipe would never end; a folder is no file.
            if (fs::exists(file, error) && !fs::is_regular_file(file, error)) {
                std::cerr << "SubCircuit::loadSubCircuit: Unable to open file " << path << std::endl;
                return std::nullopt;
            }
            bool read = false;
            std::string whole = file_to_string(path, "SubCircuit::loadSubCircuit", &read);
            if (!read)
                return std::nullopt;
            return whole;
        },
        [](const std::optional<std::string>& read) { return read.has_value(); });
    return text.value_or(std::string());
}

bool budget_passed(const Circuit* circuit)
{
    return circuit && circuit->getSubcircuitBuilt() > circuit->getSubcircuitBudget();
}

// Counts components built through subcircuits in the circuit's load; true
// while the load stays within its budget.
bool count_built(Circuit* circuit, std::size_t count)
{
    if (circuit)
        circuit->setSubcircuitBuilt(circuit->getSubcircuitBuilt() + count);
    return !budget_passed(circuit);
}

// The package's "type" without its first "subc"; "None" when it has none.
std::string package_type(const std::string& packageFile)
{
    const std::shared_ptr<const TiXmlDocument> document = package_document(packageFile, "SubCircuit::construct");
    const TiXmlElement* root = document->Error() ? nullptr : document->RootElement();
    const char* type = root ? root->Attribute("type") : nullptr;
    return type ? remove_substring(type, "subc") : "None";
}

}  // namespace

SubCircuit::SubCircuit(std::string type, std::string id) : Chip(std::move(type), std::move(id)) {}

SubCircuit::~SubCircuit()
{
    // The package pins are the pin tunnels' own: they go with them.
    m_pin.clear();
    eElement::m_pins.clear();
    m_mainComponents.clear();
    m_innerTunnels.clear();
    m_pinTunnels.clear();
    const std::vector<Component*> inner = std::move(m_innerComponents);
    m_innerComponents.clear();
    for (Component* component : inner)
        delete component;
}

Tunnel* SubCircuit::findPinTunnel(const std::string& key) const
{
    for (const auto& entry : m_pinTunnels) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

Pin* SubCircuit::addPin(const std::string& id, const std::string& type, const std::string& label, int number)
{
    const std::string key = Component::getId() + "-" + id;
    if (m_initialized && findPinTunnel(key))
        return updatePin(id, type, label, number);

    auto* tunnel = new Tunnel("Tunnel", key);
    m_innerComponents.push_back(tunnel);
    tunnel->setUid(id);
    tunnel->setName(key);
    tunnel->setInternal(true);
    if (!findPinTunnel(key))
        m_pinTunnels.emplace_back(key, tunnel);

    Pin* pin = tunnel->getPins()[0];
    pin->setId(key);
    pin->setInverted(type == "inverted" || type == "inv");
    return pin;
}

Pin* SubCircuit::updatePin(const std::string& id, const std::string& type, const std::string& label, int)
{
    Tunnel* tunnel = findPinTunnel(Component::getId() + "-" + id);
    if (!tunnel) {
        std::cerr << "SubCircuit::updatePin Pin Not Found:" << id << type << label << std::flush;
        return nullptr;
    }
    Pin* pin = tunnel->getPins()[0];
    const std::string lower = to_lower(type);
    if (lower == "unused" || lower == "nc")
        pin->setUnused(true);
    pin->setInverted(lower == "inverted" || lower == "inv");
    return pin;
}

void SubCircuit::setLogicSymbol(bool on)
{
    if (!m_initialized || on == m_logicSymbol)
        return;
    Chip::setLogicSymbol(on);
}

void SubCircuit::remove()
{
    for (Component* inner : m_innerComponents)
        inner->remove();
    m_pin.clear();
    eElement::m_pins.clear();
    Component::remove();
}

std::string SubCircuit::toString()
{
    std::string text = CompBase::toString();
    if (m_mainComponents.empty())
        return text;
    text = remove_substring(text, " />\n") + ">";
    for (const auto& [uid, component] : m_mainComponents) {
        text += "\n<mainCompProps MainCompId=\"" + uid + "\" ";
        for (const propGroup& group : component->getPropGroups()) {
            if (group.flags & 2)
                continue;
            for (comProperty* property : group.properties) {
                const std::string value = property->toString();
                if (!value.empty())
                    text += property->getName() + "=\"" + value + "\" ";
            }
        }
        text += "/>\n";
    }
    return text + "</item>\n";
}

Component* SubCircuit::getMainComp(const std::string& uid)
{
    if (uid.empty() && !m_mainComponents.empty())
        return m_mainComponents.begin()->second;
    auto found = m_mainComponents.find(uid);
    if (found == m_mainComponents.end())
        throw std::out_of_range("no main component \"" + uid + "\" in " + Component::getId());
    return found->second;
}

std::vector<Tunnel*> SubCircuit::getPinTunnels() const
{
    std::vector<Tunnel*> tunnels;
    for (const auto& entry : m_pinTunnels)
        tunnels.push_back(entry.second);
    return tunnels;
}

void SubCircuit::loadSubCircuit(const std::string& path)
{
    const std::string text = circuit_text(path);
    ReadingFile reading(getCircuit(), path);
    const std::vector<std::string> idParts = split_string(Component::getId(), '-');
    const std::string prefix = idParts.empty() ? std::string() : idParts.back();
    std::vector<Linkable*> linkers;
    for (const std::string& line : split_string(text, '\n')) {
        // Past the budget nothing more is built: the top-level subcircuit
        // is freed whole.
        if (budget_passed(getCircuit()))
            return;
        if (starts_with(line, "<item"))
            loadItem(line, prefix, linkers);
    }
    // Link texts of the file name inner components.
    for (Linkable* linker : linkers)
        linker->createLinks(m_innerComponents);
}

void SubCircuit::loadItem(const std::string& line, const std::string& prefix, std::vector<Linkable*>& linkers)
{
    ItemLineText item = read_item_line(line);
    const std::string id = Component::getId();
    const std::string innerId = prefix + "_" + item.id;
    Circuit* circuit = getCircuit();

    if (item.type == "Connector") {
        const std::string startId = replace_all(prefix + "_" + item.properties.get("startpinid"), "Pin-", "Pin_");
        const std::string endId = replace_all(prefix + "_" + item.properties.get("endpinid"), "Pin-", "Pin_");
        auto loadPin = [circuit](const std::string& pinId) -> Pin* {
            if (!circuit)
                return nullptr;
            auto found = circuit->getLoadPinMap().find(pinId);
            return found == circuit->getLoadPinMap().end() ? nullptr : found->second;
        };
        Pin* startPin = loadPin(startId);
        Pin* endPin = loadPin(endId);
        if (!startPin) {
            std::cerr << "\n   ERROR!!  SubCircuit::loadSubCircuit: " << m_name << id << " null startPin in "
                      << item.type << item.id << startId << std::flush;
        }
        if (!endPin) {
            std::cerr << "\n   ERROR!!  SubCircuit::loadSubCircuit: " << m_name << id << " null endPin in " << item.type
                      << item.id << endId << std::flush;
        }
        // Joined as if wired: node building crosses from each to the other.
        if (startPin && endPin) {
            startPin->setFarPin(endPin);
            endPin->setFarPin(startPin);
        }
        return;
    }
    if (item.type == "Package")
        return;

    Component* component = nullptr;
    if (item.type == "Node")
        component = new Node("Node", innerId, 3);
    else if (circuit)
        component = circuit->createItem(item.type, innerId, false);
    if (!component) {
        std::cerr << "SubCircuit:" << m_name << id << " ERROR Creating Component: " << item.type << item.id
                  << item.label << std::endl;
        return;
    }
    // Owned from here on, whatever its values do.
    m_innerComponents.push_back(component);
    count_built(circuit, 1);

    set_props_in_group_order(*component, item.properties);
    if (component->isMainComp())
        m_mainComponents[item.id] = component;
    if (auto* linkable = dynamic_cast<Linkable*>(component); linkable && linkable->hasLinks())
        linkers.push_back(linkable);
    if (item.type == "Tunnel") {
        if (auto* tunnel = dynamic_cast<Tunnel*>(component)) {
            const std::string name = tunnel->getName();
            tunnel->setUid(name);
            tunnel->setName(id + "-" + name);
            m_innerTunnels.push_back(tunnel);
        }
    }
}

std::unique_ptr<SubCircuit> SubCircuit::makeKind(const std::string& packageType, std::string type, std::string id)
{
    if (packageType == "Logic")
        return std::make_unique<LogicSubc>(std::move(type), std::move(id));
    if (packageType == "Board")
        return std::make_unique<BoardSubc>(std::move(type), std::move(id));
    if (packageType == "Shield")
        return std::make_unique<ShieldSubc>(std::move(type), std::move(id));
    if (packageType == "Module")
        return std::make_unique<ModuleSubc>(std::move(type), std::move(id));
    return std::make_unique<SubCircuit>(std::move(type), std::move(id));
}

Component* SubCircuit::construct(std::string type, std::string id)
{
    Chip::loadError = 0;
    Circuit* circuit = Circuit::self();
    const bool topLevel = files_being_read().empty();
    const std::size_t builtBefore = circuit ? circuit->getSubcircuitBuilt() : 0;
    const std::string name = chip_name_from_id(id);
    if (!current_set_loader)
        return nullptr;
    using Status = ComponentSetLoader::ItemFolder::Status;
    const ComponentSetLoader::ItemFolder listed = item_folder(name);
    if (listed.status == Status::NotListed || listed.status == Status::Unreadable)
        return nullptr;

    const bool found = listed.status == Status::Found;
    const LocatedFiles located = found ? locate_files(listed.folder, name) : LocatedFiles{};
    if (!found || !located.confined) {
        std::cerr << "SubCircuit::construct: No Circuit files found for " << name << std::endl;
        return nullptr;
    }
    const SubcircuitFiles& files = located.files;
    const bool hasPackage = located.hasPackage;
    const bool hasLogicSymbol = located.hasLogicSymbol;
    if (!hasPackage && !hasLogicSymbol) {
        std::cerr << "SubCircuit::construct: No package files found for " << name << "\n" << files.package << std::endl;
        return nullptr;
    }

    if (!may_nest(name, files.circuit))
        return nullptr;

    const std::string packageFile = hasPackage ? files.package : files.logicSymbol;
    std::unique_ptr<SubCircuit> subcircuit = makeKind(package_type(packageFile), std::move(type), std::move(id));
    subcircuit->setReadRoots({files.root});
    subcircuit->setPackagePath(packageFile);
    subcircuit->initChip();
    const int packageError = Chip::loadError;
    if (packageError == 0 && count_built(circuit, subcircuit->m_pin.size() + subcircuit->m_ncPins.size()))
        subcircuit->loadSubCircuit(files.circuit);
    if (hasPackage && hasLogicSymbol) {
        SubCircuit* self = subcircuit.get();
        subcircuit->addPropGroup(
            {"Main",
             {new boolProp<SubCircuit>("Logic_Symbol", "Logic Symbol", "", self, &Chip::getLogicSymbol,
                                       &SubCircuit::setLogicSymbol, 0, "bool")},
             2},
            true);
    }
    if (packageError > 0) {
        Chip::loadError = 0;
        return nullptr;
    }
    if (topLevel && budget_passed(circuit)) {
        std::cerr << "SubCircuit::construct: " << name << ": " << subcircuit->Component::getId()
                  << " would build more than " << circuit->getSubcircuitBudget()
                  << " components through subcircuits in one circuit load" << std::endl;
        subcircuit.reset();
        circuit->setSubcircuitBuilt(builtBefore);
        return nullptr;
    }
    return subcircuit.release();
}

ITEM_CLASS_OWN_CONSTRUCT(SubCircuit, "Subcircuit")
