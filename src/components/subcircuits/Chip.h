#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Component.h"
#include "framework/SubcircuitItem.h"
#include "kernel/eElement.h"

class Pin;
class TiXmlElement;

// Base of every component drawn from a package file ("packageB" XML,
// "<name>.package" or its logic-symbol variant "<name>_LS.package"): the
// subcircuits and the editable package. It reads the file into the chip's
// name, size and subcircuit type, and turns every "pin" element into a
// connected pin, made by the subclass (addPin), or an unconnected one that
// the chip makes and keeps itself. Its element part takes no part in a run:
// its pin list only mirrors the connected pins.
//
// The result of the last read is the program-wide `loadError`: 0 read,
// 1 no package file, 3 not a package file. Files are read only inside the
// data folders (DataFolders.h).
//
// Threads: read and switched on the host thread; switching the drawing
// stops a run first, because the step reaches the pins it rebuilds.
class Chip : public Component, public eElement
{
public:
    static int loadError;

    Chip(std::string type, std::string id);
    ~Chip() override;

    // Switches between the package drawing (false) and the logic symbol
    // (true) and reads the file again; a run is stopped first.
    virtual void setLogicSymbol(bool on);
    virtual void setName(std::string name);
    // The file's "type"; the chip itself ignores it. False when refused.
    virtual bool setSubcTypeStr(const std::string& type);
    // One connected pin for a package pin (number from 1); none here.
    virtual Pin* addPin(const std::string& id, const std::string& type, const std::string& label, int number);
    // An existing pin brought up to a re-read package; none here.
    virtual Pin* updatePin(const std::string& id, const std::string& type, const std::string& label, int number);
    // Reads the file named by the package path (see loadError).
    virtual void initChip();
    // Adds a package pin for every complete "pin" element of the root.
    virtual void readPins(const TiXmlElement* root);

    void addPackagePin(const std::string& id, const std::string& type, const std::string& label, int number);

    std::string getName() const { return m_name; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool getLogicSymbol() const { return m_logicSymbol; }
    bool isInitialized() const { return m_initialized; }
    int getSubcType() const { return m_subcType; }
    // The option text of the subcircuit type ("None" ... "Module").
    std::string getSubcTypeText() const;
    std::string getPackagePath() const { return m_packagePath; }
    void setPackagePath(std::string path) { m_packagePath = std::move(path); }
    const std::vector<Pin*>& getUnconnectedPins() const { return m_ncPins; }
    // The label the pin was read with (empty for a pin the file did not give).
    std::string pinLabel(const Pin* pin) const;

    // The folders package files may be read from; the circuit's data
    // folders (data_roots) until a subclass narrows them.
    void setReadRoots(std::vector<std::filesystem::path> roots) { m_readRoots = std::move(roots); }
    std::vector<std::filesystem::path> readRoots() const;

protected:
    // Reads the document at the package path (steps after the file is
    // chosen); false when it is not a package file.
    bool readPackage();
    void forgetPinLabel(const Pin* pin) { m_pinLabels.erase(pin); }

    int m_width = 0;
    int m_height = 0;
    bool m_logicSymbol = false;
    bool m_initialized = false;
    // An index into the option lists (SubcircuitItem::Kind).
    int m_subcType = SubcircuitItem::kNone;
    std::string m_name;
    std::string m_packagePath;
    std::vector<Pin*> m_ncPins;

private:
    std::unordered_map<const Pin*, std::string> m_pinLabels;
    std::vector<std::filesystem::path> m_readRoots;
};

// The name of a chip in its id: the second "-" part from the end (empty
// when the id has fewer parts).
std::string chip_name_from_id(const std::string& id);
// The five subcircuit type texts, in index order.
const std::vector<std::string>& subcircuit_type_texts();
// The leading decimal integer of a text (blanks skipped, optional sign);
// false, and the value untouched, when it does not start with one or does
// not fit an int.
bool read_leading_int(const std::string& text, int& value);
