#include "utils/xmlFile.h"

#include <filesystem>
#include <iostream>

bool read_xml_document(TiXmlDocument& document, const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::u8path(path), error))
        return document.LoadFile(path.c_str());
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
}

TiXmlDocument load_xml_file(const std::string& path, const std::string& caller)
{
    TiXmlDocument document;
    if (!read_xml_document(document, path)) {
        std::cerr << caller << ": "
                  << "Cannot read file:\n"
                  << path << "\nError: " << document.ErrorDesc() << std::endl;
    }
    return document;
}
