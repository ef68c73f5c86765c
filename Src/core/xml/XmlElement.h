// The tree behind CEncryptedXmlDocument: elements with a tag, a text and children; no
// attributes. Owned top-down; the parent link lets the cursor climb.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct XmlElement {
    std::wstring Tag;
    std::wstring Text;
    std::vector<std::unique_ptr<XmlElement>> Children;
    XmlElement* Parent = nullptr;
    int Depth = 0;  // the root is 0

    XmlElement* FirstChild(const std::wstring& tag) const;
    XmlElement* AppendChild(const std::wstring& tag, const std::wstring& text = {});
};

// Deepest nesting a document may have: files from outside (imported task lists) cannot make
// the parser, the writer or the destructor recurse without bound.
constexpr int kMaxXmlDepth = 256;

// The whole document as the program writes it: declaration line, one element per line
// indented four spaces per level, CR LF line ends, the five entities in text.
std::wstring WriteXmlText(const XmlElement* root);

// Appends the text with "&", "<", ">" and both quotes written as the five entities: safe in
// element text and in attribute values.
void AppendXmlEscaped(std::wstring& out, std::wstring_view text);

// Parses XML text into a tree. nullptr when it is not well-formed, holds a DOCTYPE or an
// unknown entity, or nests deeper than kMaxXmlDepth.
std::unique_ptr<XmlElement> ParseXmlText(const std::wstring& text);

}  // namespace tw
