/*
 * Holds an XML tree with a cursor element; navigation and child edits act relative to that cursor,
 * and status methods return 0 or -1. Load reads the file, decrypts it when a password is given and
 * parses its UTF-8 text into a new tree, and Save serializes the tree back the same way. rootTag_
 * is the tag that MoveToRoot(1) checks against, and Load, NewDocument and MoveToRoot(0) set it.
 * Clear, or RemoveCurrent on the root, leaves no cursor, and navigation then returns -1 until Load
 * or NewDocument.
 */
#include "core/xml/EncryptedXmlDocument.h"

#include "core/files/AtomicFile.h"
#include "core/program/StoreLock.h"
#include "core/text/NoCase.h"
#include "core/text/TextHelpers.h"
#include "core/xml/XmlCipher.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

CEncryptedXmlDocument::CEncryptedXmlDocument() = default;
CEncryptedXmlDocument::~CEncryptedXmlDocument() = default;

int CEncryptedXmlDocument::Load(const std::wstring& path, const std::wstring& password,
                                const std::wstring& expectedRoot) {
    std::string bytes;
    if (!tw::ReadWholeFile(tw::WideToPath(path), bytes)) return -1;
    if (!password.empty() && !tw::DecryptStoreBytes(bytes, password)) return -1;
    // Bytes after the first NUL are dropped before parsing.
    if (const auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    auto root = tw::ParseXmlText(tw::Utf8ToWide(bytes));
    if (!root) return -1;
    // The tree is replaced before the root check below, so a wrong root still returns -1 with the
    // new content in place.
    root_ = std::move(root);
    cursor_ = root_.get();
    if (!expectedRoot.empty()) {
        // rootTag_ takes the expected tag first, so that MoveToRoot(1) compares the parsed root
        // against it.
        rootTag_ = expectedRoot;
        return MoveToRoot(1);
    }
    return MoveToRoot(0);
}

int CEncryptedXmlDocument::Save(const std::wstring& path, const std::wstring& password) const {
    // Under a store guard that could not lock the other processes out, a save would interleave
    // with theirs.
    if (!tw::StoreFileSavesAllowed()) return -1;
    std::wstring text;
    GetXml(text);
    std::string bytes = tw::WideToUtf8(text);
    if (!password.empty() && !tw::EncryptStoreBytes(bytes, password)) return -1;
    return tw::WriteFileAtomically(tw::WideToPath(path), bytes) ? 0 : -1;
}

int CEncryptedXmlDocument::NewDocument(const std::wstring& rootTag) {
    root_ = std::make_unique<tw::XmlElement>();
    root_->Tag = rootTag;
    rootTag_ = rootTag;
    cursor_ = root_.get();
    return 0;
}

int CEncryptedXmlDocument::Clear() {
    // Both are cleared, since the cursor points into the tree that root_ owns.
    cursor_ = nullptr;
    root_.reset();
    return 0;
}

int CEncryptedXmlDocument::GetXml(std::wstring& out) const {
    out = tw::WriteXmlText(root_.get());
    return 0;
}

int CEncryptedXmlDocument::MoveToRoot(int check) {
    if (!root_) return -1;
    cursor_ = root_.get();
    if (check == 1) return tw::EqualsAsciiNoCase(root_->Tag, rootTag_) ? 0 : -1;
    rootTag_ = root_->Tag;
    return 0;
}

int CEncryptedXmlDocument::MoveTo(const std::wstring& path) {
    if (!cursor_) return -1;
    // A path ending in "/" yields an empty last step, which is looked up as a child with an empty
    // tag.
    for (const auto& step : tw::SplitBySeparator(path, L"/")) {
        auto* child = cursor_->FirstChild(step);
        if (!child) return -1;
        cursor_ = child;
    }
    return 0;
}

int CEncryptedXmlDocument::MoveToOrCreate(const std::wstring& path) {
    if (!cursor_) return -1;
    for (const auto& step : tw::SplitBySeparator(path, L"/")) {
        auto* child = cursor_->FirstChild(step);
        if (!child) {
            // Existing steps are followed at any depth; only a new element beyond kMaxXmlDepth is
            // refused, and steps already created stay in the tree.
            if (cursor_->Depth + 1 > tw::kMaxXmlDepth) return -1;
            child = cursor_->AppendChild(step);
        }
        cursor_ = child;
    }
    return 0;
}

int CEncryptedXmlDocument::MoveToChild(int position) {
    // Positions count from 0 over all children, whatever their tags.
    if (!cursor_ || position < 0 || static_cast<std::size_t>(position) >= cursor_->Children.size()) return -1;
    cursor_ = cursor_->Children[static_cast<std::size_t>(position)].get();
    return 0;
}

int CEncryptedXmlDocument::MoveToParent() {
    // At the root there is no parent, so -1 leaves the cursor where it is.
    if (!cursor_ || !cursor_->Parent) return -1;
    cursor_ = cursor_->Parent;
    return 0;
}

int CEncryptedXmlDocument::AddChildAndEnter(const std::wstring& tag) {
    if (!cursor_ || cursor_->Depth + 1 > tw::kMaxXmlDepth) return -1;
    cursor_ = cursor_->AppendChild(tag);
    return 0;
}

int CEncryptedXmlDocument::AddChild(const std::wstring& tag, const std::wstring& text) {
    if (!cursor_ || cursor_->Depth + 1 > tw::kMaxXmlDepth) return -1;
    // Unlike AddChildAndEnter, the cursor stays on the parent.
    cursor_->AppendChild(tag, text);
    return 0;
}

int CEncryptedXmlDocument::SetChildContent(const std::wstring& tag, const std::wstring& text) {
    if (!cursor_) return -1;
    if (auto* child = cursor_->FirstChild(tag)) {
        child->Text = text;
        return 0;
    }
    AddChild(tag, text);
    return -1;
}

std::wstring CEncryptedXmlDocument::GetChildContent(const std::wstring& tag) const {
    const auto* child = cursor_ ? cursor_->FirstChild(tag) : nullptr;
    // An empty result does not tell a missing child from an empty one; ReadChildContent does.
    return child ? child->Text : std::wstring{};
}

int CEncryptedXmlDocument::ReadChildContent(const std::wstring& tag, std::wstring& out) const {
    out.clear();
    const auto* child = cursor_ ? cursor_->FirstChild(tag) : nullptr;
    if (!child) return -1;
    out = child->Text;
    return 0;
}

int CEncryptedXmlDocument::RemoveCurrent() {
    if (!cursor_) return -1;
    if (auto* parent = cursor_->Parent) {
        auto& siblings = parent->Children;
        // Matching by address removes exactly the cursor's element even among siblings with the
        // same tag, together with the subtree it owns.
        std::erase_if(siblings, [this](const auto& child) { return child.get() == cursor_; });
    } else {
        // Removing the root empties the document, so the MoveToRoot(1) below returns -1.
        root_.reset();
    }
    cursor_ = nullptr;
    return MoveToRoot(1);
}

int CEncryptedXmlDocument::RenameCurrent(const std::wstring& tag) {
    if (!cursor_) return -1;
    // Renaming the root does not update rootTag_, so a later MoveToRoot(1) fails until
    // MoveToRoot(0) records the new tag.
    cursor_->Tag = tag;
    return 0;
}

int CEncryptedXmlDocument::GetChildCount() const { return cursor_ ? static_cast<int>(cursor_->Children.size()) : 0; }
