/*
 * Reads a chip's package file and rebuilds the chip's name, size and pins from its "packageB"
 * root. initChip picks the file, trying the other drawing once before the first read. readPackage
 * checks the data folders, parses the file and clears the old pins. readPins walks the pin
 * elements, and addPackagePin keeps unconnected pins itself while asking addPin for the rest. Each
 * read writes the shared loadError code.
 */
#include "components/subcircuits/Chip.h"

#include <iostream>
#include <limits>
#include <memory>

#include <tinyxml.h>

#include "components/subcircuits/DataFolders.h"
#include "framework/Pin.h"
#include "kernel/Simulator.h"
#include "utils/utils.h"

namespace fs = std::filesystem;

// Shared by every chip: each read overwrites it, so it tells only about the most recent one.
int Chip::loadError = 0;

namespace {

const std::string kPackageEnding = ".package";
const std::string kLogicSymbolEnding = "_LS.package";

// The first occurrence of `from` replaced by `to`.
std::string replace_first(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string without_blanks(std::string text)
{
    return replace_all(std::move(text), " ", "");
}

}  // namespace

// Split on "-": with parts a, b and c the name is b; a one-part id gives an empty name.
std::string chip_name_from_id(const std::string& id)
{
    const std::vector<std::string> parts = split_string(id, '-');
    return parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
}

const std::vector<std::string>& subcircuit_type_texts()
{
    static const std::vector<std::string> texts = {"None", "Logic", "Board", "Shield", "Module"};
    return texts;
}

bool read_leading_int(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t firstDigit = i;
    long long number = 0;
    // The cap is INT_MAX + 1 so that "-2147483648" still parses; it also keeps long long from
    // overflowing on long digit runs.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (i == firstDigit)
        return false;
    if (negative)
        number = -number;
    // Only a positive INT_MAX + 1 gets here over the limit: "2147483648" is refused, while its
    // negative became INT_MIN above.
    if (number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

Chip::Chip(std::string type, std::string id)
    : Component(std::move(type), id), eElement(id), m_name(chip_name_from_id(id))
{
    m_enumUids = subcircuit_type_texts();
    m_enumNames = subcircuit_type_texts();
}

Chip::~Chip() = default;

std::string Chip::getSubcTypeText() const
{
    const std::vector<std::string>& texts = subcircuit_type_texts();
    if (m_subcType < 0 || m_subcType >= static_cast<int>(texts.size()))
        return texts[SubcircuitItem::kNone];
    return texts[static_cast<std::size_t>(m_subcType)];
}

std::string Chip::pinLabel(const Pin* pin) const
{
    auto found = m_pinLabels.find(pin);
    return found == m_pinLabels.end() ? std::string() : found->second;
}

std::vector<fs::path> Chip::readRoots() const
{
    return m_readRoots.empty() ? data_roots(getCircuit()) : m_readRoots;
}

void Chip::setLogicSymbol(bool on)
{
    // Before the first read the file is always read, even when the flag already matches.
    if (m_initialized && on == m_logicSymbol)
        return;
    Simulator::stopCurrentRun();
    // E.g. "dip.package" becomes "dip_LS.package" when switched on, and back when switched off;
    // any other ending is left as it is.
    if (on && ends_with(m_packagePath, kPackageEnding))
        m_packagePath = replace_first(m_packagePath, kPackageEnding, kLogicSymbolEnding);
    else if (!on && ends_with(m_packagePath, kLogicSymbolEnding))
        m_packagePath = replace_first(m_packagePath, kLogicSymbolEnding, kPackageEnding);
    loadError = 0;
    initChip();
}

void Chip::setName(std::string name)
{
    m_name = std::move(name);
}

bool Chip::setSubcTypeStr(const std::string&)
{
    return true;
}

Pin* Chip::addPin(const std::string&, const std::string&, const std::string&, int)
{
    return nullptr;
}

Pin* Chip::updatePin(const std::string&, const std::string&, const std::string&, int)
{
    return nullptr;
}

void Chip::initChip()
{
    loadError = 0;
    // A missing file after a successful read leaves the chip's pins as they were.
    if (!path_exists(m_packagePath)) {
        if (m_initialized) {
            loadError = 1;
            return;
        }
        // Never read yet: the other drawing of the package once.
        if (ends_with(m_packagePath, kLogicSymbolEnding)) {
            m_packagePath = replace_first(m_packagePath, kLogicSymbolEnding, kPackageEnding);
        } else if (ends_with(m_packagePath, kPackageEnding)) {
            m_packagePath = replace_first(m_packagePath, kPackageEnding, kLogicSymbolEnding);
        } else {
            loadError = 1;
            std::cerr << "Chip::initChip: No package files found." << std::endl;
            return;
        }
    }
    readPackage();
}

bool Chip::readPackage()
{
    // Checked before opening, so a path outside every read root reports 1 without touching the
    // file.
    if (!lies_inside_any(fs::u8path(m_packagePath), readRoots())) {
        loadError = 1;
        std::cerr << "Chip::initChip: Error: " << Component::getId() << ": " << m_packagePath
                  << " is outside the data folders" << std::endl;
        return false;
    }
    // Folders, pipes and other non-regular files are never opened: the
    // reader reports them as unreadable.
    const std::shared_ptr<const TiXmlDocument> document = package_document(m_packagePath, "Chip::initChip");
    const TiXmlElement* root = document->Error() ? nullptr : document->RootElement();
    // No usable root: a missing file reports 1, while an existing file that does not parse or has
    // another root reports 3.
    if (!root && !path_exists(m_packagePath)) {
        loadError = 1;
        return false;
    }
    if (!root || root->ValueStr() != "packageB") {
        std::cerr << "Chip::initChip: Error: Not a valid Package file: " << m_packagePath << std::endl;
        loadError = 3;
        return false;
    }

    // Follows the file actually read, which initChip may have swapped to the other drawing.
    m_logicSymbol = ends_with(m_packagePath, kLogicSymbolEnding);
    if (const char* width = root->Attribute("width"))
        read_leading_int(width, m_width);
    if (const char* height = root->Attribute("height"))
        read_leading_int(height, m_height);

    // Only the unconnected pins, made by the chip, are deleted; the connected lists are just
    // emptied, and the moved-from list is cleared.
    const std::vector<Pin*> unconnected = std::move(m_ncPins);
    m_ncPins.clear();
    for (Pin* pin : unconnected)
        deletePin(pin);
    m_pinLabels.clear();
    eElement::m_pins.clear();
    m_pin.clear();

    if (const char* type = root->Attribute("type"))
        setSubcTypeStr(type);
    if (const char* name = root->Attribute("name")) {
        const std::string lower = to_lower(name);
        if (lower != "package")
            m_name = lower;
    }
    readPins(root);
    setName(m_name);
    m_initialized = true;
    return true;
}

void Chip::readPins(const TiXmlElement* root)
{
    // Counts only complete pin elements, so numbers run from 1 without gaps; an element missing
    // type, label or id is skipped and gets no number.
    int number = 0;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        if (element->ValueStr() != "pin")
            continue;
        const char* type = element->Attribute("type");
        const char* label = element->Attribute("label");
        const char* id = element->Attribute("id");
        if (!type || !label || !id)
            continue;
        // The drawing's geometry ("xpos", "ypos", "angle", "length",
        // "space") is accepted and not used.
        addPackagePin(without_blanks(id), type, label, ++number);
    }
}

void Chip::addPackagePin(const std::string& id, const std::string& type, const std::string& label, int number)
{
    // Unconnected pins take the zero-based index number - 1, are marked unused and stay out of the
    // element's pin lists.
    if (type == "unused" || type == "nc") {
        auto* pin = new Pin(Component::getId() + "-" + id, number - 1, this);
        pin->setUnused(true);
        m_ncPins.push_back(pin);
        m_pinLabels[pin] = label;
        return;
    }
    // A null result from addPin is still pushed, so both lists keep one slot per connected package
    // pin in file order.
    Pin* pin = addPin(id, type, label, number);
    if (pin)
        m_pinLabels[pin] = label;
    eElement::m_pins.push_back(pin);
    m_pin.push_back(pin);
}
