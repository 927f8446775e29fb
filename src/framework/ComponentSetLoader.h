#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Reads the component-set files ("itemlib" XML) of a folder and records, for
// every item name they list, the set file that lists it first. A subcircuit
// finds its own files through that set file (findItemFolder).
//
// Set file layout:
//     <itemlib>
//       <itemset category="..." [folder="..."]>
//         <item name="..." [folder="..."] />
//       </itemset>
//     </itemlib>
//
// Progress goes to standard output and problems to standard error; nothing
// is thrown. Filled on the host thread and only read afterwards.
class ComponentSetLoader
{
public:
    // Becomes current_set_loader.
    ComponentSetLoader();
    // Clears current_set_loader when it names this loader.
    ~ComponentSetLoader();

    ComponentSetLoader(const ComponentSetLoader&) = delete;
    ComponentSetLoader& operator=(const ComponentSetLoader&) = delete;

    // Reads every entry of the folder (not of its subfolders) whose name
    // ends in ".xml", in name order, so which file wins a name listed twice
    // does not depend on the file system.
    void loadSets(const std::filesystem::path& folder);
    // Reads one set file; `file` is a UTF-8 path, recorded as given.
    void loadSetFile(const std::string& file);

    // Item names in the order first met.
    const std::vector<std::string>& getItemNames() const { return m_itemNames; }
    // Item name -> the set file that first listed it.
    const std::map<std::string, std::string>& getItemSetFiles() const { return m_itemSetFiles; }
    // Item name -> folder. Nothing fills it: it stays empty.
    const std::map<std::string, std::string>& getItemFolders() const { return m_itemFolders; }

    // Where the set files keep an item's own files.
    struct ItemFolder
    {
        enum class Status {
            Found,       // `folder` holds the folder text ("" when none is given)
            NotListed,   // no set file listed the name when the sets were read
            Unreadable,  // the set file that listed it cannot be read now
            Gone,        // the set file that listed it lists it no more
        };
        Status status = Status::NotListed;
        std::string folder;
    };
    // Reads the set file that listed the name again, as it is now, and
    // takes the "folder" of the first element, among the children of the
    // root's children, named like the item, or else the "folder" of the
    // element around it. An unreadable set file is reported on standard
    // error with `caller` as the reader's name.
    ItemFolder findItemFolder(const std::string& name, const std::string& caller) const;

private:
    std::vector<std::string> m_itemNames;
    std::map<std::string, std::string> m_itemSetFiles;
    std::map<std::string, std::string> m_itemFolders;
};

// The loader built last, through which subcircuits find their set files;
// null when none is built or the last one built is destroyed.
extern ComponentSetLoader* current_set_loader;
