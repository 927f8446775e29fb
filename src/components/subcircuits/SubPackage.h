#pragma once

#include <memory>
#include <string>
#include <vector>

#include "components/subcircuits/Chip.h"
#include "framework/Linkable.h"

class ItemDescriptor;
class Pin;

// "Package": a package file opened for editing. It loads a package file
// into pins like every chip, shows the package's type, name, file and
// drawing choice as properties, and writes the package back to a file. It
// takes no part in a run.
//
// "Package_File" opens only files inside the data folders (a relative path
// is taken from the application folder); a path outside them is refused
// and the package keeps its pins. It reads back the text it was given; the
// path the file was read from stays the chip's own (getPackagePath). A load during a run stops the run first:
// the running nodes list the pins it deletes. Only one package of a circuit
// may be of a board kind ("Board", "Shield", "Module"): it is the circuit's
// board.
//
// Saving asks on the console (PackageConsole.h); the element part's changed
// flag is the package's modified marker, which nothing the host can reach
// sets.
class SubPackage : public Chip, public Linkable
{
public:
    SubPackage(std::string type, std::string id);
    ~SubPackage() override;

    // Asks to save a modified package, then always lets the circuit take
    // the package out.
    void remove() override;
    // Stores the flag only: no file is read, the path stays.
    void setLogicSymbol(bool on) override;
    // The type by its text (its first "subc" dropped; unknown texts give
    // "None"), under the one-board rule. False when the rule refuses it.
    bool setSubcTypeStr(const std::string& type) override;
    Pin* addPin(const std::string& id, const std::string& type, const std::string& label, int number) override;
    // Marks the component as a main component, or unmarks it.
    void linkComponent(Component* component) override;

    // Loads a package file into pins. False (a line names the package and
    // the path; pins and path kept) for a path outside the data folders.
    bool setPackageFile(std::string path);
    // The "Package_File" text: as last set, saved to or typed.
    std::string getPackageFile() const { return m_packageFile; }
    // Writes the package (".package" appended unless the extension is
    // "package"); false, with "Cannot write file ", when it cannot.
    bool savePackage(std::string path);
    // "Save Package: ", then savePackage with the line given.
    void savePackageAs();
    // "Load Package File: ", then setPackageFile with the line given; once
    // loaded, "Package_File" holds the typed path as seen from the folder
    // of the circuit's file.
    void loadPackagePrompt();

    bool isModified() const { return eElement::changed.load(); }
    void setModified(bool modified) { eElement::changed = modified; }
    const std::vector<Pin*>& getPackagePins() const { return m_packagePins; }

    static Component* construct(std::string type, std::string id);
    static std::unique_ptr<ItemDescriptor> libraryItem();

private:
    // Connected pins in package order, then the unconnected ones.
    std::vector<Pin*> m_packagePins;
    std::string m_packageFile;
};
