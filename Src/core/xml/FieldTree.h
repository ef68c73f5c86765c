// A record described as a tree of stored elements: values (a key, an encoding and a field),
// elements (a key and the values of a sub-record or of a section of the same record) and
// lists (a key, "Total", then one "Item" per element). One description drives the writer,
// the reader and the in-place updater of a record, so that the three cannot drift apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/xml/EncryptedXmlDocument.h"

namespace tw {

enum class FieldEncoding { Int, Int16, Long, Time, Size, Text };

struct FieldNode {
    enum class Kind { Value, Element, List, TextList };
    Kind kind = Kind::Value;
    std::wstring key;
    FieldEncoding encoding = FieldEncoding::Text;
    // From the record this node belongs to, to the field, sub-record or vector it stands for.
    std::function<void*(void*)> access;
    // Element: the nodes of the sub-record; List: the nodes of one item.
    std::vector<FieldNode> children;
    // Lists, given the vector.
    std::function<std::size_t(const void*)> size;
    std::function<void*(void*, std::size_t)> item;
    std::function<void(void*)> clear;
    std::function<void*(void*)> appendDefault;
};

using FieldNodes = std::vector<FieldNode>;

// Builders of the description, typed by the field so that a key cannot get the wrong
// encoding.
template <class R>
FieldNode IntField(const wchar_t* key, int R::*member);
template <class R>
FieldNode Int16Field(const wchar_t* key, std::int16_t R::*member);
// The 32-bit "%ld" values (long is 64-bit on Linux, 32-bit in the file format).
template <class R>
FieldNode LongField(const wchar_t* key, std::int32_t R::*member);
template <class R>
FieldNode TimeField(const wchar_t* key, std::int64_t R::*member);
template <class R>
FieldNode SizeField(const wchar_t* key, std::uint64_t R::*member);
template <class R>
FieldNode TextField(const wchar_t* key, std::wstring R::*member);
// An element holding more values of the same record.
FieldNode SectionNode(const wchar_t* key, FieldNodes children);
template <class R, class S>
FieldNode SubRecordNode(const wchar_t* key, S R::*member, FieldNodes children);
template <class R, class I>
FieldNode ListNode(const wchar_t* key, std::vector<I> R::*member, FieldNodes itemChildren);
// A list of texts: each Item holds one child named like the list.
template <class R>
FieldNode TextListNode(const wchar_t* key, std::vector<std::wstring> R::*member);

// Appends every node into the cursor's element (AddChild / AddChildAndEnter); the cursor
// ends where it started.
void WriteFields(const FieldNodes& nodes, const void* record, CEncryptedXmlDocument& doc);
// Reads every node from the cursor's element: what is absent keeps the record's value; a
// list reads at most as many items as its element has children.
void ReadFields(const FieldNodes& nodes, void* record, CEncryptedXmlDocument& doc);
// Rewrites the cursor's element in place: elements made where missing, values set or
// appended, each list removed and appended anew as the last child of its parent. `path` is
// the "/"-separated way from the root to the cursor's element (first children by name), by
// which the walk comes back after a list removal leaves the cursor at the root.
void UpdateFields(const FieldNodes& nodes, const void* record, CEncryptedXmlDocument& doc, const std::wstring& path);

std::wstring FormatFieldValue(FieldEncoding encoding, const void* field);
void ParseFieldValue(FieldEncoding encoding, const std::wstring& text, void* field);

// --- builders ---

namespace field_detail {
template <class R, class F>
std::function<void*(void*)> MemberAccess(F R::*member) {
    return [member](void* record) -> void* { return &(static_cast<R*>(record)->*member); };
}
template <class R, class F>
FieldNode MakeValue(const wchar_t* key, F R::*member, FieldEncoding encoding) {
    FieldNode node;
    node.kind = FieldNode::Kind::Value;
    node.key = key;
    node.encoding = encoding;
    node.access = MemberAccess(member);
    return node;
}
template <class R, class I>
void SetListOps(FieldNode& node, std::vector<I> R::*member) {
    node.access = MemberAccess(member);
    node.size = [](const void* list) { return static_cast<const std::vector<I>*>(list)->size(); };
    node.item = [](void* list, std::size_t i) -> void* { return &(*static_cast<std::vector<I>*>(list))[i]; };
    node.clear = [](void* list) { static_cast<std::vector<I>*>(list)->clear(); };
    node.appendDefault = [](void* list) -> void* { return &static_cast<std::vector<I>*>(list)->emplace_back(); };
}
}  // namespace field_detail

template <class R>
FieldNode IntField(const wchar_t* key, int R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Int);
}
template <class R>
FieldNode Int16Field(const wchar_t* key, std::int16_t R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Int16);
}
template <class R>
FieldNode LongField(const wchar_t* key, std::int32_t R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Long);
}
template <class R>
FieldNode TimeField(const wchar_t* key, std::int64_t R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Time);
}
template <class R>
FieldNode SizeField(const wchar_t* key, std::uint64_t R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Size);
}
template <class R>
FieldNode TextField(const wchar_t* key, std::wstring R::*member) {
    return field_detail::MakeValue(key, member, FieldEncoding::Text);
}
template <class R, class S>
FieldNode SubRecordNode(const wchar_t* key, S R::*member, FieldNodes children) {
    FieldNode node;
    node.kind = FieldNode::Kind::Element;
    node.key = key;
    node.access = field_detail::MemberAccess(member);
    node.children = std::move(children);
    return node;
}
template <class R, class I>
FieldNode ListNode(const wchar_t* key, std::vector<I> R::*member, FieldNodes itemChildren) {
    FieldNode node;
    node.kind = FieldNode::Kind::List;
    node.key = key;
    node.children = std::move(itemChildren);
    field_detail::SetListOps(node, member);
    return node;
}
template <class R>
FieldNode TextListNode(const wchar_t* key, std::vector<std::wstring> R::*member) {
    FieldNode node;
    node.kind = FieldNode::Kind::TextList;
    node.key = key;
    field_detail::SetListOps(node, member);
    return node;
}

}  // namespace tw
