/*
 * Builds an item-name index from a folder of itemlib set files, and later finds an item's folder
 * by rereading the set file that listed it. loadSets lists and sorts the folder's ".xml" entries
 * and passes each to loadSetFile, which records every named item under the first file listing it.
 * findItemFolder then reads that one file again as it is now. The loader built last publishes
 * itself in current_set_loader for as long as it lives.
 */
#include "framework/ComponentSetLoader.h"

#include "utils/xmlFile.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <system_error>

#include <tinyxml.h>

namespace fs = std::filesystem;

// Set by every constructor, so with several loaders the one built last is current.
ComponentSetLoader* current_set_loader = nullptr;

ComponentSetLoader::ComponentSetLoader()
{
    current_set_loader = this;
}

ComponentSetLoader::~ComponentSetLoader()
{
    // Cleared only when it still names this loader, so destroying an older loader leaves a newer
    // one current.
    if (current_set_loader == this)
        current_set_loader = nullptr;
}

void ComponentSetLoader::loadSets(const fs::path& folder)
{
    const std::string folderText = folder.u8string();
    // The error_code overloads report failure through `error` instead of throwing; is_directory
    // also answers false on error, so a missing folder and an unreachable one get the same
    // message.
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::cerr << "Directory does not exist: " << std::quoted(folderText) << std::endl;
        return;
    }

    // Folders named "*.xml" are kept too: reading them fails with a message.
    std::vector<fs::path> setFiles;
    fs::directory_iterator entry(folder, error);
    // increment(error) ends the loop at the first listing error, which is then reported, and no
    // file is loaded.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (entry->path().extension().u8string() == ".xml")
            setFiles.push_back(entry->path());
    }
    if (error) {
        std::cerr << "Cannot list directory " << std::quoted(folderText) << ": " << error.message() << std::endl;
        return;
    }
    // Only file names are compared: "a.xml" loads before "b.xml", so a name listed in both stays
    // with "a.xml".
    std::sort(setFiles.begin(), setFiles.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().u8string() < b.filename().u8string(); });

    std::cout << std::endl << "Loading Component sets at:" << std::endl << std::quoted(folderText) << std::endl;
    for (const auto& file : setFiles)
        loadSetFile(file.u8string());
    std::cout << std::endl;
}

void ComponentSetLoader::loadSetFile(const std::string& file)
{
    TiXmlDocument document;
    if (!read_xml_document(document, file)) {
        std::cerr << "Cannot read file " << file << ": " << document.ErrorDesc() << std::endl;
        return;
    }

    const TiXmlElement* root = document.RootElement();
    // A missing or differently named root rejects the whole file before any item is recorded.
    if (!root || root->ValueStr() != "itemlib") {
        std::cerr << "Error parsing file (itemlib): " << file << std::endl;
        return;
    }

    for (const TiXmlElement* itemSet = root->FirstChildElement("itemset"); itemSet;
         itemSet = itemSet->NextSiblingElement("itemset")) {
        // The category is only shown by the host's palette: its items are
        // still usable without it.
        if (!itemSet->Attribute("category")) {
            // The itemset's items are still read after this message.
            std::cerr << "Error in file " << file << " line " << itemSet->Row() << ": itemset without \"category\""
                      << std::endl;
        }
        for (const TiXmlElement* item = itemSet->FirstChildElement("item"); item;
             item = item->NextSiblingElement("item")) {
            // Only direct "item" children of an "itemset" are read here, while findItemFolder
            // accepts any element at both levels.
            const char* name = item->Attribute("name");
            if (!name) {
                std::cerr << "Error in file " << file << " line " << item->Row() << ": item without \"name\" ignored"
                          << std::endl;
                continue;
            }
            // The first file (and the first item) that lists a name keeps it.
            if (m_itemSetFiles.emplace(name, file).second)
                m_itemNames.emplace_back(name);
        }
    }

    std::cout << "        Loaded Component set:           " << fs::u8path(file).filename().u8string() << std::endl;
}

ComponentSetLoader::ItemFolder ComponentSetLoader::findItemFolder(const std::string& name,
                                                                  const std::string& caller) const
{
    ItemFolder result;
    auto listed = m_itemSetFiles.find(name);
    if (listed == m_itemSetFiles.end())
        return result;

    // The file is read again now, so edits made since loading are seen; a read error or missing
    // root gives Unreadable.
    const TiXmlDocument document = load_xml_file(listed->second, caller);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    // Gone stays in place when no element matches the name.
    result.status = root ? ItemFolder::Status::Gone : ItemFolder::Status::Unreadable;
    // Any element names an item here, not only an "item" in an "itemset".
    for (const TiXmlElement* itemSet = root ? root->FirstChildElement() : nullptr; itemSet;
         itemSet = itemSet->NextSiblingElement()) {
        for (const TiXmlElement* item = itemSet->FirstChildElement(); item; item = item->NextSiblingElement()) {
            const char* itemName = item->Attribute("name");
            if (!itemName || name != itemName)
                continue;
            const char* folder = item->Attribute("folder");
            // An item's own folder takes precedence over its itemset's: itemset "logic" with item
            // "gates" yields "gates", and with neither the status is still Found with an empty
            // folder.
            if (!folder)
                folder = itemSet->Attribute("folder");
            result.status = ItemFolder::Status::Found;
            result.folder = folder ? folder : "";
            return result;
        }
    }
    return result;
}
