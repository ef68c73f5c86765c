// The reader of the UI-text file: loads a whole document as wide text, scans it once into an
// index of its elements and lets the caller walk them level by level. It is lenient: a faulty
// document is indexed as far as it goes and its faults are noted in a result text, while
// BuildIndex tells whether it is well formed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/texts/UiXmlTokens.h"

class CUiXmlParser {
public:
    CUiXmlParser();
    ~CUiXmlParser();
    CUiXmlParser(const CUiXmlParser&) = delete;
    CUiXmlParser& operator=(const CUiXmlParser&) = delete;

    // Replaces the document text and builds the index; returns what BuildIndex returns.
    bool SetText(std::wstring text);
    // Reads and decodes the file (byte-order mark, declared encoding, else UTF-8 when valid,
    // else Windows-1252) into `text`; its notes are added to the result. False with the note
    // "file_error" when the file cannot be read.
    bool LoadFile(const std::filesystem::path& path, std::wstring& text);
    // Scans the text into the index and puts the position at the document's top. True when the
    // document is well formed: no structural fault, one top-level element.
    bool BuildIndex();

    // Moves to the next element of the current level after the current one (the first one when
    // there is none) whose tag name is `name`; an empty name takes any element.
    bool FindChild(std::wstring_view name = {});
    // The current element becomes the level searched; false when there is no current element.
    bool EnterElement();
    // Back to the parent level with the element left as the current one; false at the top.
    bool LeaveElement();

    std::wstring GetElementName() const;
    // The content of an element without child elements: references resolved, CDATA taken as it
    // stands, comments, processing instructions and white-space runs between markup dropped.
    std::wstring GetElementText() const;

    const std::wstring& GetResult() const { return notes_.Text(); }
    void SetIgnoreCase(bool ignoreCase) { ignoreCase_ = ignoreCase; }

private:
    struct ElementRecord {
        std::uint32_t Start = 0;
        std::uint32_t Length = 0;
        std::uint32_t StartTagLength = 0;
        std::uint32_t EndTagLength = 0;
        std::uint32_t Flags = 0;
        std::uint32_t Parent = 0;
        std::uint32_t FirstChild = 0;
        std::uint32_t LastChild = 0;
        std::uint32_t NextSibling = 0;
    };
    enum : std::uint32_t { kNotEnded = 1, kIllFormedContent = 2, kDocumentIllFormed = 4 };

    std::uint32_t OpenElement(const tw::UiXmlToken& token, std::uint32_t parent);
    void CloseEndTag(std::vector<std::uint32_t>& open, const tw::UiXmlToken& token);
    // Closes the open elements above `keep` entries as not ended: their children move up.
    void CloseUnended(std::vector<std::uint32_t>& open, std::size_t keep);
    void MarkIllFormed(const std::vector<std::uint32_t>& open);
    std::wstring_view NameOf(std::uint32_t element) const;

    std::wstring text_;
    std::vector<ElementRecord> index_;
    std::uint32_t parent_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t child_ = 0;
    bool ignoreCase_ = false;
    tw::UiXmlNotes notes_;
};
