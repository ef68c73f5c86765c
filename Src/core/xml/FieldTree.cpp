/*
 * Copies records to and from the XML document through a tree of FieldNode descriptors. Each node
 * names a child element by key and can map the record to one of its fields through access. A node
 * is a single value, a nested element with its own nodes, or a list written as a Total child
 * followed by one Item child per entry. WriteFields appends under the cursor, ReadFields fills a
 * record from what it finds there, and UpdateFields edits an existing document in place. Nested
 * nodes step into their element and back out with MoveToParent, so sibling nodes are handled at
 * the same level.
 */
#include "core/xml/FieldTree.h"

#include <algorithm>

#include "core/text/DecimalText.h"

namespace tw {

namespace {

constexpr const wchar_t* kTotal = L"Total";
constexpr const wchar_t* kItem = L"Item";

// Records are only read on the write paths; the accessors are shared with the reader.
void* Mutable(const void* record) { return const_cast<void*>(record); }

void WriteList(const FieldNode& node, void* list, CEncryptedXmlDocument& doc) {
    const std::size_t count = node.size(list);
    // Total is written as the list element's first child, which is why ReadList starts reading
    // items at position 1.
    doc.AddChild(kTotal, std::to_wstring(count));
    for (std::size_t i = 0; i < count; ++i) {
        doc.AddChildAndEnter(kItem);
        void* element = node.item(list, i);
        if (node.kind == FieldNode::Kind::TextList) {
            // An item of a text list holds one child, named by the node's key, that carries the
            // string.
            doc.AddChild(node.key, *static_cast<const std::wstring*>(element));
        } else {
            WriteFields(node.children, element, doc);
        }
        doc.MoveToParent();
    }
}

void ReadList(const FieldNode& node, void* list, CEncryptedXmlDocument& doc) {
    // The list is emptied first, so the items read here are all it holds afterwards.
    node.clear(list);
    const std::int32_t total = ReadDecimalInt32(doc.GetChildContent(kTotal));
    // A crafted file may claim any Total: never look past the children that are there.
    const int last = std::min(total, doc.GetChildCount() - 1);
    for (int position = 1; position <= last; ++position) {
        if (doc.MoveToChild(position) != 0) continue;
        if (node.kind == FieldNode::Kind::TextList) {
            std::wstring text;
            // An item without the key child is skipped, and no entry is added for it.
            if (doc.ReadChildContent(node.key, text) == 0) *static_cast<std::wstring*>(node.appendDefault(list)) = text;
        } else {
            ReadFields(node.children, node.appendDefault(list), doc);
        }
        doc.MoveToParent();
    }
}

void ReturnTo(CEncryptedXmlDocument& doc, const std::wstring& path) {
    // After RemoveCurrent the cursor sits at the root, so the path from the root leads back to the
    // parent element.
    doc.MoveToRoot(1);
    if (!path.empty()) doc.MoveTo(path);
}

std::wstring JoinPath(const std::wstring& path, const std::wstring& step) {
    // "" and "Jobs" give "Jobs"; "Jobs" and "Filter" give "Jobs/Filter".
    return path.empty() ? step : path + L"/" + step;
}

}  // namespace

std::wstring FormatFieldValue(FieldEncoding encoding, const void* field) {
    switch (encoding) {
        case FieldEncoding::Int:
            return std::to_wstring(*static_cast<const int*>(field));
        case FieldEncoding::Int16:
            // Widened to int so the digits are printed rather than a character.
            return std::to_wstring(static_cast<int>(*static_cast<const std::int16_t*>(field)));
        case FieldEncoding::Long:
            return std::to_wstring(*static_cast<const std::int32_t*>(field));
        case FieldEncoding::Time:
            return std::to_wstring(*static_cast<const std::int64_t*>(field));
        case FieldEncoding::Size:
            return std::to_wstring(*static_cast<const std::uint64_t*>(field));
        case FieldEncoding::Text:
            return *static_cast<const std::wstring*>(field);
    }
    return {};
}

void ParseFieldValue(FieldEncoding encoding, const std::wstring& text, void* field) {
    switch (encoding) {
        case FieldEncoding::Int:
            *static_cast<int*>(field) = ReadDecimalInt32(text);
            break;
        // Read as an int and keep the low 16 bits, as the stored mask always was.
        case FieldEncoding::Int16:
            *static_cast<std::int16_t*>(field) = static_cast<std::int16_t>(ReadDecimalInt32(text) & 0xFFFF);
            break;
        case FieldEncoding::Long:
            *static_cast<std::int32_t*>(field) = ReadDecimalInt32(text);
            break;
        case FieldEncoding::Time:
            *static_cast<std::int64_t*>(field) = ReadDecimalInt64(text);
            break;
        // Uses the strtoull-like reader, so "-1" stores the largest value.
        case FieldEncoding::Size:
            *static_cast<std::uint64_t*>(field) = ReadDecimalUInt64(text);
            break;
        case FieldEncoding::Text:
            *static_cast<std::wstring*>(field) = text;
            break;
    }
}

void WriteFields(const FieldNodes& nodes, const void* record, CEncryptedXmlDocument& doc) {
    for (const auto& node : nodes) {
        // access maps the record to the field's address; without it the node acts on the record
        // itself.
        void* target = node.access ? node.access(Mutable(record)) : Mutable(record);
        if (node.kind == FieldNode::Kind::Value) {
            doc.AddChild(node.key, FormatFieldValue(node.encoding, target));
            continue;
        }
        // Elements and lists open their own child element, are written inside it, and step back
        // out so the next node lands beside it.
        doc.AddChildAndEnter(node.key);
        if (node.kind == FieldNode::Kind::Element)
            WriteFields(node.children, target, doc);
        else
            WriteList(node, target, doc);
        doc.MoveToParent();
    }
}

void ReadFields(const FieldNodes& nodes, void* record, CEncryptedXmlDocument& doc) {
    for (const auto& node : nodes) {
        void* target = node.access ? node.access(record) : record;
        if (node.kind == FieldNode::Kind::Value) {
            std::wstring text;
            // A missing child leaves the field as it was, so values set before reading stay.
            if (doc.ReadChildContent(node.key, text) == 0) ParseFieldValue(node.encoding, text, target);
            continue;
        }
        // A missing element or list is skipped whole; a list not present keeps its current
        // entries, since only ReadList clears it.
        if (doc.MoveTo(node.key) != 0) continue;
        if (node.kind == FieldNode::Kind::Element)
            ReadFields(node.children, target, doc);
        else
            ReadList(node, target, doc);
        doc.MoveToParent();
    }
}

void UpdateFields(const FieldNodes& nodes, const void* record, CEncryptedXmlDocument& doc, const std::wstring& path) {
    for (const auto& node : nodes) {
        void* target = node.access ? node.access(Mutable(record)) : Mutable(record);
        if (node.kind == FieldNode::Kind::Value) {
            // An existing value is overwritten in place, and a missing one is appended after the
            // cursor's other children.
            doc.SetChildContent(node.key, FormatFieldValue(node.encoding, target));
            continue;
        }
        if (node.kind == FieldNode::Kind::Element) {
            doc.MoveToOrCreate(node.key);
            // path must name the cursor's element from the root; the extended path goes down so a
            // list inside can find its way back after removal.
            UpdateFields(node.children, target, doc, JoinPath(path, node.key));
            doc.MoveToParent();
            continue;
        }
        // A list is rebuilt whole: removed (which leaves the cursor at the root), found
        // again through its parent's path and appended anew as the parent's last child.
        doc.MoveToOrCreate(node.key);
        doc.RemoveCurrent();
        ReturnTo(doc, path);
        doc.AddChildAndEnter(node.key);
        WriteList(node, target, doc);
        doc.MoveToParent();
    }
}

// Builds an Element node whose children are written inside an element named key; access and
// encoding keep FieldNode's defaults.
FieldNode SectionNode(const wchar_t* key, FieldNodes children) {
    FieldNode node;
    node.kind = FieldNode::Kind::Element;
    node.key = key;
    node.children = std::move(children);
    return node;
}

}  // namespace tw
