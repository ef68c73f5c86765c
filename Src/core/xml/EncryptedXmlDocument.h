// One XML document in memory with a cursor, loaded from and saved to a file that is either
// AES-128-CBC encrypted (key: MD5 of the password's UTF-16LE bytes, zero IV, PKCS#7) or, with
// an empty password, plain UTF-8. Every data file and the UI-text file pass through it.
// A document is used by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "core/xml/XmlElement.h"

class CEncryptedXmlDocument {
public:
    CEncryptedXmlDocument();
    ~CEncryptedXmlDocument();
    CEncryptedXmlDocument(const CEncryptedXmlDocument&) = delete;
    CEncryptedXmlDocument& operator=(const CEncryptedXmlDocument&) = delete;

    // Replaces the document with the file's content; cursor at the root. -1 when the file
    // cannot be read, decrypted or parsed, or its root is not expectedRoot (ASCII case
    // ignored; an empty expectedRoot accepts any root). On -1 before parsing the document
    // keeps its previous content.
    int Load(const std::wstring& path, const std::wstring& password, const std::wstring& expectedRoot);
    // Writes the whole document through a temporary file in the same folder that is flushed
    // and renamed over the old file: a failure returns -1 and leaves the old file as it was.
    int Save(const std::wstring& path, const std::wstring& password) const;

    int NewDocument(const std::wstring& rootTag);
    int Clear();
    int GetXml(std::wstring& out) const;

    // Cursor to the root. check 1: -1 unless the root's tag equals the remembered root tag
    // (ASCII case ignored); check 0: remembers the root's tag.
    int MoveToRoot(int check);
    // Steps down through the first child with each "/"-separated tag; on -1 the cursor stays
    // at the last element reached.
    int MoveTo(const std::wstring& path);
    // As MoveTo, creating each missing step as a new last child.
    int MoveToOrCreate(const std::wstring& path);
    int MoveToChild(int position);
    int MoveToParent();
    // -1 without a cursor or when the document is already nested as deep as it may be.
    int AddChildAndEnter(const std::wstring& tag);
    int AddChild(const std::wstring& tag, const std::wstring& text);
    // 0 when the first child with the tag got the text; -1 when there was none and one was
    // appended with the text.
    int SetChildContent(const std::wstring& tag, const std::wstring& text);
    std::wstring GetChildContent(const std::wstring& tag) const;
    int ReadChildContent(const std::wstring& tag, std::wstring& out) const;
    // Removes the cursor's element with its subtree, then MoveToRoot(1).
    int RemoveCurrent();
    int RenameCurrent(const std::wstring& tag);

    // Number of children of the cursor's element (0 without a cursor): lets readers of
    // outside files stop at what is there whatever a stored count claims.
    int GetChildCount() const;

private:
    std::unique_ptr<tw::XmlElement> root_;
    tw::XmlElement* cursor_ = nullptr;
    std::wstring rootTag_;
};

namespace tw {

// The password of the data files: the setting in the environment variable TW_STORE_PASSWORD
// when it is set, else the built-in value.
std::wstring StorePassword();
// The built-in value, the default of the setting. The UI-text file always uses it: it is packed
// at build time and holds no secret, so a store password set later must not lock it.
const std::wstring& BuiltInStorePassword();

}  // namespace tw
