#pragma once
// The work each parser does per document, shared by the timed benchmark and the instruction counter.
// Every parser starts from the same in-memory bytes of the file; only what a parser's interface
// demands is done around its parse (pugixml's in-place mode needs a writable copy of the bytes).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include "ui/core/XmlDocument.h"

namespace xmlbench {

struct Corpus
{
    std::vector<std::string> utf8;
    // The same documents as UTF-16 little-endian files with a byte-order mark.
    std::vector<std::string> utf16;
    size_t bytes = 0;
};

Corpus MakeCorpus(std::vector<std::string> docs);
// "large": one generated 4 MiB document; "small": sixteen generated documents the size of real skin
// files; "shipped": the shipped skin's own files.
const Corpus& CorpusNamed(const std::string& name);

// Reads what a skin loader reads of every element: its name, its text and every attribute's name
// and value (the first character of each, so the strings must be in place and terminated).
inline size_t VisitOurs(const SkinUI::CXmlNode& first)
{
    size_t n = 0;
    for (SkinUI::CXmlNode node = first; node.IsValid(); node = node.NextSibling()) {
        n += static_cast<size_t>(*node.Name()) + static_cast<size_t>(*node.Value());
        const int count = node.AttributeCount();
        for (int i = 0; i < count; ++i)
            n += static_cast<size_t>(*node.AttributeName(i)) + static_cast<size_t>(*node.AttributeValue(i));
        n += VisitOurs(node.FirstChild());
    }
    return n;
}

inline size_t VisitPugi(const pugi::xml_node& parent)
{
    size_t n = 0;
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        n += static_cast<size_t>(*node.name()) + static_cast<size_t>(*node.child_value());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            n += static_cast<size_t>(*a.name()) + static_cast<size_t>(*a.value());
        n += VisitPugi(node);
    }
    return n;
}

class OursRunner
{
public:
    bool Parse(const std::string& bytes, SkinUI::XmlEncoding encoding)
    {
        return m_doc.LoadBytes(bytes.data(), bytes.size(), encoding) && m_doc.Root().IsValid();
    }
    size_t Visit() const { return VisitOurs(m_doc.Root()); }

private:
    SkinUI::CXmlDocument m_doc;
};

class PugiRunner
{
public:
    // In place: the parse rewrites the buffer, so it is refilled from the file's bytes each time.
    bool ParseInSitu(const std::string& bytes, pugi::xml_encoding encoding)
    {
        m_buffer.resize(bytes.size());
        std::memcpy(m_buffer.data(), bytes.data(), bytes.size());
        return m_doc.load_buffer_inplace(m_buffer.data(), m_buffer.size(), pugi::parse_default, encoding) &&
               m_doc.first_child();
    }
    size_t Visit() const { return VisitPugi(m_doc); }

private:
    std::vector<char> m_buffer;
    pugi::xml_document m_doc;
};

inline bool ParseTinyXml2(const std::string& bytes)
{
    tinyxml2::XMLDocument doc;
    return doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS && doc.RootElement() != nullptr;
}

// A streaming parser: the handlers only count.
inline void XMLCALL ExpatStart(void* user, const XML_Char*, const XML_Char** attributes)
{
    auto* count = static_cast<size_t*>(user);
    for (; *attributes != nullptr; attributes += 2)
        ++*count;
}
inline void XMLCALL ExpatEnd(void*, const XML_Char*) {}
inline void XMLCALL ExpatText(void* user, const XML_Char*, int length)
{
    *static_cast<size_t*>(user) += static_cast<size_t>(length);
}

inline bool ParseExpat(const std::string& bytes, size_t& count)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace xmlbench
