/*
 * Keeps the program-wide diode, zener and LED model tables behind one mutex and fills them from
 * the device-model XML file. The tables live in a function-local static that writes the built-in
 * entries when it is built. load writes those again, then reads each itemset whose type names one
 * of the three families. readItem turns each item into a model, and only entries isUsable accepts
 * are stored, keyed by item name. find and names copy values out under the same lock, so no caller
 * keeps a reference into a table.
 */
#include "kernel/DiodeModel.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>

#include <tinyxml.h>

#include "kernel/eDiode.h"
#include "properties/numberText.h"
#include "utils/utils.h"
#include "utils/xmlFile.h"

namespace {

// Serves as the "Custom" entry of every table; the three references alias the public defaults used
// by writeBuiltIns and defaultOf.
constexpr DiodeModel kCustom{0, 0, 0, 0};
constexpr const DiodeModel& kDiodeDefault = DiodeModels::kDiodeDefault;
constexpr const DiodeModel& kZenerDefault = DiodeModels::kZenerDefault;
constexpr const DiodeModel& kLedDefault = DiodeModels::kLedDefault;

using ModelTable = std::map<std::string, DiodeModel>;

struct Tables
{
    // Written by load (program start), read when an element picks a model.
    std::mutex mutex;
    ModelTable diode;
    ModelTable zener;
    ModelTable led;

    // Built-ins are written at construction, so the tables hold them even if load is never called.
    Tables() { writeBuiltIns(); }

    void writeBuiltIns()
    {
        diode["Custom"] = kCustom;
        diode["Diode Default"] = kDiodeDefault;
        zener["Custom"] = kCustom;
        zener["Zener Default"] = kZenerDefault;
        led["Custom"] = kCustom;
        led["RGY Default"] = kLedDefault;
    }

    // Maps the enum to its map; a value outside the three named ones falls back to the diode
    // table.
    ModelTable& table(DiodeModels::Table which)
    {
        switch (which) {
        case DiodeModels::Table::Zener:
            return zener;
        case DiodeModels::Table::Led:
            return led;
        case DiodeModels::Table::Diode:
            break;
        }
        return diode;
    }
};

Tables& tables()
{
    // Built on the first call from any function here, and C++ guarantees this happens once even
    // when threads race.
    static Tables instance;
    return instance;
}

// A decimal number at the start of the text (leading blanks allowed, the
// rest ignored), read in the C locale. Words such as "inf" or "nan", hex
// numbers and values beyond the double range are no numbers here.
bool parseDecimal(const char* text, double& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    // Example: for "  -2.5e3V" the blanks are skipped, the sign is passed over, '2' starts a
    // number and strtod_c stops at 'V', giving -2500; ".5" counts as a number, while "." and "e5"
    // do not.
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    const bool startsNumber =
        (*digits >= '0' && *digits <= '9') || (*digits == '.' && digits[1] >= '0' && digits[1] <= '9');
    if (!startsNumber)
        return false;
    char* end = nullptr;
    const double parsed = strtod_c(p, &end);
    // end == p catches text that could not be read, and isfinite refuses a result that overflowed
    // to infinity.
    if (end == p || !std::isfinite(parsed))
        return false;
    // Any 'x' in the consumed span marks a hex form such as 0x10, which is refused.
    for (const char* c = p; c != end; ++c)
        if (*c == 'x' || *c == 'X')
            return false;
    value = parsed;
    return true;
}

const char* typeName(DiodeModels::Table table)
{
    switch (table) {
    case DiodeModels::Table::Zener:
        return "zener";
    case DiodeModels::Table::Led:
        return "led";
    case DiodeModels::Table::Diode:
        break;
    }
    return "diode";
}

const DiodeModel& defaultOf(DiodeModels::Table table)
{
    switch (table) {
    case DiodeModels::Table::Zener:
        return kZenerDefault;
    case DiodeModels::Table::Led:
        return kLedDefault;
    case DiodeModels::Table::Diode:
        break;
    }
    return kDiodeDefault;
}

// One "item" element: every attribute not given as a number takes the
// built-in default of its table (with a line saying so).
DiodeModel readItem(const TiXmlElement& item, DiodeModels::Table table, const std::string& name)
{
    const DiodeModel& defaults = defaultOf(table);
    // Starts from the family default and overwrites one field per attribute through a member
    // pointer; an item with only emCoef="1.8" keeps the default's other three values and logs
    // three lines.
    DiodeModel entry = defaults;
    const struct
    {
        const char* attribute;
        double DiodeModel::*field;
    } fields[] = {{"satCurr_nA", &DiodeModel::satCurr_nA},
                  {"emCoef", &DiodeModel::emCoef},
                  {"brkDown", &DiodeModel::brkDown},
                  {"resist", &DiodeModel::resist}};
    for (const auto& f : fields) {
        const char* text = item.Attribute(f.attribute);
        double value = 0;
        if (text && parseDecimal(text, value)) {
            entry.*f.field = value;
        } else {
            std::cerr << "Device models: " << typeName(table) << " model \"" << name << "\" has no number in \""
                      << f.attribute << "\"; using " << defaults.*f.field << std::endl;
        }
    }
    return entry;
}

bool tableOfType(const std::string& type, DiodeModels::Table& table)
{
    if (type == "diode")
        table = DiodeModels::Table::Diode;
    else if (type == "zener")
        table = DiodeModels::Table::Zener;
    else if (type == "led")
        table = DiodeModels::Table::Led;
    else
        return false;
    return true;
}

}  // namespace

void DiodeModels::load(const std::string& folder)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Writes the built-in names again; entries from an earlier load are not cleared and are
    // replaced only where a name recurs.
    t.writeBuiltIns();

    // u8path reads folder as UTF-8, and u8string turns the joined path back into UTF-8 text.
    const std::string path = (std::filesystem::u8path(folder) / "data").u8string();
    TiXmlDocument document;
    if (!read_xml_document(document, path) || !document.RootElement()) {
        std::cerr << "Failed to load file: " << path << std::endl;
        return;
    }

    for (const TiXmlElement* set = document.RootElement()->FirstChildElement("itemset"); set;
         set = set->NextSiblingElement("itemset")) {
        const char* typeText = set->Attribute("type");
        // Matching ignores case, so "Zener" picks the zener table; a missing type becomes empty
        // and the set is skipped.
        const std::string type = to_lower(typeText ? typeText : "");
        Table table = Table::Diode;
        if (!tableOfType(type, table))
            continue;  // other device families are not ours
        for (const TiXmlElement* item = set->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
            const char* nameText = item->Attribute("name");
            const std::string name = nameText ? nameText : "";
            const DiodeModel entry = readItem(*item, table, name);
            // A refused item is not stored, so an entry of the same name read before it stays.
            if (!isUsable(entry)) {
                std::cerr << "Device models: " << type << " model \"" << name
                          << "\" refused: its parameters give no usable junction" << std::endl;
                continue;
            }
            // A later item with the same name in the same family overwrites the earlier one.
            t.table(table)[name] = entry;
        }
    }
}

bool DiodeModels::find(Table table, const std::string& name, DiodeModel& entry)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    const ModelTable& m = t.table(table);
    auto it = m.find(name);
    if (it == m.end())
        return false;
    entry = it->second;
    return true;
}

bool DiodeModels::find(const std::string& name, DiodeModel& entry)
{
    // The diode table is searched first, so a name held by several tables (such as "Custom")
    // yields the diode entry; each lookup takes the lock on its own.
    return find(Table::Diode, name, entry) || find(Table::Zener, name, entry) || find(Table::Led, name, entry);
}

std::vector<std::string> DiodeModels::names(Table table)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<std::string> result;
    // std::map iterates in key order, which gives the sorted order.
    for (const auto& entry : t.table(table))
        result.push_back(entry.first);
    return result;
}

bool DiodeModels::isUsable(const DiodeModel& entry)
{
    eDiode::Derived derived;
    // satCurr_nA is scaled from nA to A for eDiode::derive, whose result decides usability
    // together with a finite resistance; the derived values themselves are thrown away.
    return std::isfinite(entry.resist) && eDiode::derive(entry.satCurr_nA * 1e-9, entry.emCoef, entry.brkDown, derived);
}

std::vector<std::string> diode_model_names()
{
    return DiodeModels::names(DiodeModels::Table::Diode);
}

std::vector<std::string> zener_model_names()
{
    return DiodeModels::names(DiodeModels::Table::Zener);
}
