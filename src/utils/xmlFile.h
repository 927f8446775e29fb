#pragma once

#include <string>

#include <tinyxml.h>

// Reading XML data files. Kept apart from the other utilities so that only
// the readers of XML files see TinyXML.

// Elements a data file may nest inside one another at most. The XML reader
// descends one call deeper for every level (and so does the freeing of a
// document), so a document nested deeper is refused before it is read.
constexpr int kMaxXmlNesting = 256;

// Loads the file into the document; false (and the document's Error() set)
// when it cannot be read or parsed, or when its elements nest deeper than
// kMaxXmlNesting. Only regular files reach the XML reader: opening a pipe
// would block, and a folder is no document.
bool read_xml_document(TiXmlDocument& document, const std::string& path);
// The file as an XML document; on failure a message on standard error and a
// document whose Error() is set.
TiXmlDocument load_xml_file(const std::string& path, const std::string& caller);
