// The token scanner of the UI-text reader: one token of markup or text at a time, lenient about
// faults (an error token skips to the next ">" and the scan goes on).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

enum class UiXmlTokenKind {
    EndTag = 0,
    StartTag = 1,
    Text = 2,
    WhiteSpace = 4,
    CData = 8,
    ProcessingInstruction = 16,
    Comment = 32,
    DocumentType = 64,
    Error = -1,
    EndOfText = -2,
};

struct UiXmlToken {
    UiXmlTokenKind Kind = UiXmlTokenKind::EndOfText;
    std::size_t Offset = 0;
    std::size_t Length = 0;
    bool EmptyElement = false;  // a start tag closed by "/>"
};

// Collects the notes of a scan; the reader keeps them as one text of small elements.
class UiXmlNotes {
public:
    // Appends <word attributes/>; nothing once the text is longer than 999 characters.
    // attributes is already in the form name="value" ....
    void Add(std::wstring_view word, const std::wstring& attributes);
    const std::wstring& Text() const { return text_; }

private:
    std::wstring text_;
};

bool IsUiXmlSpace(wchar_t c);

// The next token at or after `from`. Syntax errors and text ending inside a tag add a note
// when notes are given.
UiXmlToken ScanUiXmlToken(std::wstring_view text, std::size_t from, UiXmlNotes* notes);

// The tag name of a start or end tag whose "<" is at `offset` (the "/" of an end tag skipped):
// up to the first white space, "<", ">", "=", "\", "/", "?", "!", quote or ";".
std::wstring_view UiXmlTagName(std::wstring_view text, std::size_t offset);

// Equality of a tag name with a wanted name; ignoreCase folds ASCII letters only.
bool UiXmlNamesEqual(std::wstring_view tagName, std::wstring_view wanted, bool ignoreCase);

// The value of an attribute of a tag (the whole token text); ASCII case ignored in the name.
// Quoted or unquoted values; false when the tag has no such attribute.
bool UiXmlAttribute(std::wstring_view tag, std::wstring_view name, std::wstring& value);

// Escapes text for a note's attribute value.
std::wstring EscapeUiXmlAttribute(std::wstring_view value);

}  // namespace tw
