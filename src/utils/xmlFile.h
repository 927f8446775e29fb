#pragma once

#include <string>

#include <tinyxml.h>

// Reading XML data files. Kept apart from the other utilities so that only
// the readers of XML files see TinyXML.

// Loads the file into the document; false (and the document's Error() set)
// when it cannot be read or parsed. Only regular files reach the XML reader:
// it sizes its buffer by seeking to the end, which gives an absurd size for a
// folder, and opening a pipe would block.
bool read_xml_document(TiXmlDocument& document, const std::string& path);
// The file as an XML document; on failure a message on standard error and a
// document whose Error() is set.
TiXmlDocument load_xml_file(const std::string& path, const std::string& caller);
