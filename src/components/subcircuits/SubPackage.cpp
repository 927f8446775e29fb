/*
 * Edits a package as a chip: it loads a package file into pins, shows its type, name, file and
 * drawing choice as properties, and writes the package back as XML. During a load, addPin builds
 * each pin with the id "<package id>-<pin id>" and adds it to m_packagePins; saving cuts the id
 * back to the pin id and escapes the label. The package's kind is tied to the circuit's single
 * board slot, which it takes for a board kind and gives up on another kind or on destruction.
 * Removing and saving ask on the console, and the element's changed flag is cleared after every
 * load and save.
 */
#include "components/subcircuits/SubPackage.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include <tinyxml.h>

#include "components/subcircuits/DataFolders.h"
#include "components/subcircuits/PackageConsole.h"
#include "components/subcircuits/PackagePin.h"
#include "framework/Circuit.h"
#include "framework/ItemClasses.h"
#include "kernel/Simulator.h"
#include "properties/propertyAdapters.h"
#include "properties/refusal.h"
#include "utils/utils.h"

namespace fs = std::filesystem;

namespace {

// The package pin id of a pin: the text after the last "-" of its id.
std::string package_pin_id(const std::string& pinId)
{
    // Example: "Package-3-5" gives "5"; an id with no dash is used whole, and any spaces are then
    // removed.
    const std::size_t dash = pinId.rfind('-');
    const std::string id = dash == std::string::npos ? pinId : pinId.substr(dash + 1);
    return replace_all(id, " ", "");
}

// Written as character references, which the writer leaves as they stand
// and a reader turns back.
std::string escape_label(std::string label)
{
    // The writer would otherwise turn "<" and ">" into entities of its own; only "&" is added
    // here, and savePackage puts that back after printing.
    label = replace_all(std::move(label), "<", "&#x3C;");
    label = replace_all(std::move(label), "=", "&#x3D;");
    return replace_all(std::move(label), ">", "&#x3E;");
}

// The path as seen from the folder of the circuit's file, both taken in
// absolute form; the path as it stands when the circuit has no file.
std::string relative_to_circuit(const fs::path& path, const Circuit& circuit)
{
    // Example: circuit file "/w/c.sim1" and path "/w/data/p.package" give "data/p.package".
    if (circuit.getFilePath().empty())
        return path.u8string();
    std::error_code folderError;
    std::error_code fileError;
    const fs::path folder = fs::absolute(fs::u8path(circuit.getFilePath()), folderError).parent_path();
    const fs::path file = fs::absolute(path, fileError);
    if (folderError || fileError)
        return path.u8string();
    const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    // lexically_relative gives an empty path when no relative form exists (different roots), so
    // the path is kept as given.
    return relative.empty() ? path.u8string() : relative.u8string();
}

}  // namespace

SubPackage::SubPackage(std::string type, std::string id) : Chip(std::move(type), id)
{
    m_width = 4;
    m_height = 8;
    m_logicSymbol = true;
    m_subcType = SubcircuitItem::kNone;
    setModified(false);
    // The name is the id up to its first dash, e.g. "Package-3" gives "Package"; an id with no
    // dash is used whole.
    m_name = id.substr(0, id.find('-'));

    addPropGroup({"Main",
                  {new stringProp<SubPackage>("SubcType", "Type", "", this, &Chip::getSubcTypeText,
                                              &SubPackage::setSubcTypeStr, 0, "enum"),
                   new stringProp<SubPackage>("Name", "Name", "", this, &Chip::getName, &Chip::setName, 0, "string"),
                   new stringProp<SubPackage>("Package_File", "Package File", "", this, &SubPackage::getPackageFile,
                                              &SubPackage::setPackageFile, 0, "string"),
                   new boolProp<SubPackage>("Logic_Symbol", "Logic Symbol", "", this, &Chip::getLogicSymbol,
                                            &SubPackage::setLogicSymbol, 0, "bool")},
                  0},
                 true);
}

SubPackage::~SubPackage()
{
    // A board that is gone must not keep the circuit's single board taken.
    Circuit* circuit = getCircuit();
    // Only this package's own claim is cleared, so a board set by another item stays.
    if (circuit && circuit->getBoard() == this)
        circuit->setBoard(nullptr);
}

void SubPackage::remove()
{
    if (isModified()) {
        // Any answer other than "yes" or "y", including end of input, skips saving, and removal
        // goes on either way.
        std::cout << "\nPackage has been modified.\nDo you want to save your changes? (yes/no)\n" << std::flush;
        std::string answer;
        if (const std::optional<std::string> line = package_console::read_line())
            std::istringstream(*line) >> answer;
        if (answer == "yes" || answer == "y")
            savePackageAs();
    }
    // Circuit::removeComponent resets this flag, calls remove and takes the component out only if
    // the flag is set again, so this line lets the package go.
    if (Circuit* circuit = getCircuit())
        circuit->setPinsChanged(true);
}

void SubPackage::setLogicSymbol(bool on)
{
    m_logicSymbol = on;
}

bool SubPackage::setSubcTypeStr(const std::string& type)
{
    // An unknown text gives the index of "None", as the header states; if the index is the current
    // one, nothing is checked and the call succeeds.
    const int index = getEnumIndex(remove_substring(type, "subc"));
    if (index == m_subcType)
        return true;
    if (Circuit* circuit = getCircuit()) {
        // Indices above kLogic are the board kinds; one is accepted only while the circuit holds
        // no board at all.
        if (index > SubcircuitItem::kLogic) {
            if (circuit->getBoard()) {
                std::cerr << "SubPackage::setSubcTypeStr: ERROR: Only one Board allowed" << std::flush;
                return false;
            }
            circuit->setBoard(this);
        } else if (circuit->getBoard() == this) {
            circuit->setBoard(nullptr);
        }
    }
    m_subcType = index;
    return true;
}

Pin* SubPackage::addPin(const std::string& id, const std::string& type, const std::string&, int number)
{
    // The pin index is zero-based while package numbers start at 1, so pin number 1 gets index 0.
    auto* pin = new PackagePin(Component::getId() + "-" + id, number - 1, this);
    pin->setInverted(type == "inverted" || type == "inv");
    m_packagePins.push_back(pin);
    return pin;
}

void SubPackage::linkComponent(Component* component)
{
    // Calling this twice on the same component puts it back as it was.
    if (component)
        component->setMainComp(!component->isMainComp());
}

bool SubPackage::setPackageFile(std::string path)
{
    const fs::path file = from_app_folder(path, app_folder);
    // A refused path returns before anything is stopped or deleted, so the old pins and path stay.
    if (!lies_inside_any(file, data_roots(getCircuit())))
        return refuse_value(Component::getId(), "Package_File", path, "is outside the data folders");
    // The running nodes list the pins that go.
    Simulator::stopCurrentRun();
    m_packageFile = path;
    m_packagePath = file.u8string();
    m_packagePins.clear();
    // The pin list is moved out and both pin lists are cleared before any pin is deleted, so none
    // of them names a deleted pin while the loop runs.
    const std::vector<Pin*> pins = std::move(m_pin);
    m_pin.clear();
    eElement::m_pins.clear();
    for (Pin* pin : pins) {
        if (!pin)
            continue;
        forgetPinLabel(pin);
        deletePin(pin);
    }
    // initChip rebuilds the pins from the new path; the unconnected pins are then added after the
    // connected ones, which gives m_packagePins its package-order-then-unconnected layout.
    initChip();
    m_packagePins.insert(m_packagePins.end(), m_ncPins.begin(), m_ncPins.end());
    setModified(false);
    return true;
}

bool SubPackage::savePackage(std::string path)
{
    const std::size_t dot = path.rfind('.');
    // A path with no dot is compared as a whole, e.g. "chip" becomes "chip.package" and
    // "a.package" stays as it is.
    const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    if (extension != "package")
        path += ".package";

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("packageB");
    root->SetAttribute("name", m_name);
    root->SetAttribute("width", m_width);
    root->SetAttribute("height", m_height);
    root->SetAttribute("type", getSubcTypeText());
    for (const Pin* pin : m_packagePins) {
        auto* element = new TiXmlElement("pin");
        element->SetAttribute("id", package_pin_id(pin->getId()));
        element->SetAttribute("label", escape_label(pinLabel(pin)));
        // "nc" takes priority over "inv": an unused pin is written as unconnected even when it is
        // inverted.
        element->SetAttribute("type", pin->isUnused() ? "nc" : pin->isInverted() ? "inv" : "");
        root->LinkEndChild(element);
    }
    document.LinkEndChild(root);
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The writer escapes the "&" of the labels' character references; they
    // belong in the file as they stand.
    std::string text = printer.Str();
    for (const char* reference : {"#x3C;", "#x3D;", "#x3E;"})
        text = replace_all(std::move(text), std::string("&amp;") + reference, std::string("&") + reference);

    FILE* file = std::fopen(path.c_str(), "w");
    // A failed open leaves both flags false; fclose is still checked when fputs failed, so the
    // file is closed either way.
    const bool written = file && std::fputs(text.c_str(), file) >= 0;
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) {
        std::cerr << "Cannot write file " << path << std::endl;
        return false;
    }
    // Both path fields take the path with its suffix, and the package counts as saved only after
    // the file is written and closed.
    m_packagePath = path;
    m_packageFile = path;
    setModified(false);
    return true;
}

void SubPackage::savePackageAs()
{
    std::cout << "Save Package: " << std::flush;
    const std::optional<std::string> line = package_console::read_line();
    if (line && !line->empty())
        savePackage(*line);
}

void SubPackage::loadPackagePrompt()
{
    std::cout << "Load Package File: " << std::flush;
    const std::optional<std::string> line = package_console::read_line();
    if (!line || line->empty())
        return;
    // A refused path changes nothing, so there is no change to record.
    if (!setPackageFile(*line))
        return;
    Circuit* circuit = getCircuit();
    if (!circuit)
        return;
    // The change is recorded with the text as typed; only the property text is then made relative,
    // while the path the file was read from stays absolute.
    circuit->recordChange(Component::getId(), "Package_File", *line);
    m_packageFile = relative_to_circuit(from_app_folder(*line, app_folder), *circuit);
}

ITEM_CLASS(SubPackage, "Package")
