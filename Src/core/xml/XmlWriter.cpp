/*
 * Serializes an XmlElement tree into the text the parser reads back. WriteXmlText writes the
 * declaration, then AppendElement writes each element recursively, indented by its level, escaping
 * text with AppendXmlEscaped. A null root gives the declaration alone.
 */
#include <string>

#include "core/xml/XmlElement.h"

namespace tw {

void AppendXmlEscaped(std::wstring& out, std::wstring_view text) {
    for (const wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'"':
                out += L"&quot;";
                break;
            case L'\'':
                out += L"&apos;";
                break;
            default:
                out += c;
        }
    }
}

namespace {

void AppendElement(std::wstring& out, const XmlElement& element, int level) {
    const auto indent = static_cast<std::size_t>(level) * 4;
    out.append(indent, L' ');
    out += L'<';
    out += element.Tag;
    // A leaf with no text becomes "<Tag />", which the parser reads back as an empty leaf.
    if (element.Children.empty()) {
        if (element.Text.empty()) {
            out += L" />\r\n";
            return;
        }
        out += L'>';
        AppendXmlEscaped(out, element.Text);
        out += L"</";
        out += element.Tag;
        out += L">\r\n";
        return;
    }
    // The text of an element with children sits after its start tag, before the CR LF. The parser
    // trims that line break and the indentation, so "a" written with one child reads back as "a",
    // but leading or trailing spaces of such text are lost.
    out += L'>';
    AppendXmlEscaped(out, element.Text);
    out += L"\r\n";
    for (const auto& child : element.Children) AppendElement(out, *child, level + 1);
    out.append(indent, L' ');
    out += L"</";
    out += element.Tag;
    out += L">\r\n";
}

}  // namespace

std::wstring WriteXmlText(const XmlElement* root) {
    std::wstring out = L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";
    if (root != nullptr) AppendElement(out, *root, 0);
    return out;
}

}  // namespace tw
