/*
 * Looks up and adds children: FirstChild returns the earliest child with the given tag, or
 * nullptr; AppendChild gives the new child its parent link and a depth one greater, and Children
 * owns it.
 */
#include "core/xml/XmlElement.h"

namespace tw {

XmlElement* XmlElement::FirstChild(const std::wstring& tag) const {
    for (const auto& child : Children) {
        if (child->Tag == tag) return child.get();
    }
    return nullptr;
}

XmlElement* XmlElement::AppendChild(const std::wstring& tag, const std::wstring& text) {
    auto child = std::make_unique<XmlElement>();
    child->Tag = tag;
    child->Text = text;
    child->Parent = this;
    child->Depth = Depth + 1;
    Children.push_back(std::move(child));
    return Children.back().get();
}

}  // namespace tw
