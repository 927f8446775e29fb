#include "utils/xmlFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Walks a document as TinyXML's parser reads it, without building it, and
// finds how deep its elements nest: where the parser calls itself for an
// element inside an element, the walk adds one to a count. Everything but
// elements is read by TinyXML's own readers (declaration, comment, CDATA,
// text, unknown markup such as processing instructions and DOCTYPE, and
// attributes), and start and end tags are taken as its element reader takes
// them. So markup inside comments, CDATA, declarations or attribute values
// counts exactly when the parser would take it for an element, and the walk
// ends where the parser would end. It is a node only to reach the parser's
// own helpers (Identify and the protected readers of TiXmlBase).
class NestingWalk final : public TiXmlNode
{
public:
    NestingWalk() : TiXmlNode(TINYXML_UNKNOWN) {}

    // True when the parser would reach an element inside `limit` others.
    bool deeperThan(const char* text, std::size_t limit);

    // Not a node of any document.
    const char* Parse(const char*, TiXmlParsingData*, TiXmlEncoding) override { return nullptr; }
    void Print(FILE*, int) const override {}
    TiXmlNode* Clone() const override { return nullptr; }
    bool Accept(TiXmlVisitor*) const override { return true; }

private:
    void StreamIn(std::istream*, TIXML_STRING*) override {}

    // The name of an open element, in the text.
    struct OpenElement
    {
        const char* name = nullptr;
        std::size_t length = 0;
    };

    static const char* startTag(const char* p, TiXmlEncoding encoding, OpenElement& element, bool& hasContent);
    static const char* endTag(const char* p, const OpenElement& element, TiXmlEncoding encoding);
    static TiXmlEncoding declaredEncoding(const TiXmlDeclaration& declaration);
};

// The start tag at p: past it, or null where the parser stops. `hasContent`
// is false for an element closed in its tag ("/>").
const char* NestingWalk::startTag(const char* p, TiXmlEncoding encoding, OpenElement& element, bool& hasContent)
{
    p = SkipWhiteSpace(p + 1, encoding);
    const char* name = p;
    std::string scratch;
    p = ReadName(p, &scratch, encoding);
    if (!p || !*p)
        return nullptr;
    element = {name, static_cast<std::size_t>(p - name)};
    while (p && *p) {
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            return nullptr;
        if (*p == '/') {
            hasContent = false;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            hasContent = true;
            return p + 1;
        }
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, encoding);
    }
    return nullptr;
}

// The end tag of the open element at p ("</", its name, blanks, ">"): past
// it, or null where the parser stops (another name, no ">").
const char* NestingWalk::endTag(const char* p, const OpenElement& element, TiXmlEncoding encoding)
{
    if (std::strncmp(p + 2, element.name, element.length) != 0)
        return nullptr;
    p = SkipWhiteSpace(p + 2 + element.length, encoding);
    return p && *p == '>' ? p + 1 : nullptr;
}

// The encoding the parser goes on with after the document's first
// declaration.
TiXmlEncoding NestingWalk::declaredEncoding(const TiXmlDeclaration& declaration)
{
    const char* name = declaration.Encoding();
    if (!*name || StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN)
        || StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN))
        return TIXML_ENCODING_UTF8;
    return TIXML_ENCODING_LEGACY;
}

bool NestingWalk::deeperThan(const char* p, std::size_t limit)
{
    // The encoding changes how far the readers step over a byte: a UTF-8
    // byte order mark fixes it, else the document's first declaration does.
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        encoding = TIXML_ENCODING_UTF8;

    std::vector<OpenElement> open;
    p = SkipWhiteSpace(p, encoding);
    while (p && *p) {
        if (!open.empty() && *p != '<') {
            TiXmlText text("");
            p = text.Parse(p, nullptr, encoding);
        } else if (!open.empty() && p[1] == '/') {
            p = endTag(p, open.back(), encoding);
            open.pop_back();
        } else {
            // Outside every element, anything but markup ends the document.
            const std::unique_ptr<TiXmlNode> node(Identify(p, encoding));
            if (!node)
                break;
            if (node->ToElement()) {
                // The parser descends into it before it reads its tag.
                if (open.size() >= limit)
                    return true;
                OpenElement element;
                bool hasContent = false;
                p = startTag(p, encoding, element, hasContent);
                if (p && hasContent)
                    open.push_back(element);
            } else {
                p = node->Parse(p, nullptr, encoding);
                if (open.empty() && encoding == TIXML_ENCODING_UNKNOWN && node->ToDeclaration())
                    encoding = declaredEncoding(*node->ToDeclaration());
            }
        }
        p = SkipWhiteSpace(p, encoding);
    }
    return false;
}

bool read_bytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Line ends as TinyXML's own file loading leaves them: CR LF and a lone CR
// become LF. The text ends at its first NUL byte.
void normalise_line_ends(std::string& text)
{
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size() && text[in] != '\0'; ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < text.size() && text[in + 1] == '\n')
                ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
}

}  // namespace

bool read_xml_document(TiXmlDocument& document, const std::string& path)
{
    std::error_code error;
    std::string text;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error) || !read_bytes(path, text)) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    normalise_line_ends(text);
    // In UTF-8 the reader steps over a character's bytes as its first byte
    // announces them, so a text that ends inside a character would take it
    // past the end of its buffer: three more NULs end it there.
    text.append(3, '\0');

    // The walk and the parser read the same bytes, read from the file once.
    if (NestingWalk().deeperThan(text.c_str(), kMaxXmlNesting)) {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.SetValue(path);
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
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
