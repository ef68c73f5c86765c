/*
 * Builds a flat index of a document's elements and then keeps a cursor over it. SetText stores the
 * text and calls BuildIndex, which scans tokens once and appends one ElementRecord per start tag,
 * linked by Parent, FirstChild, LastChild and NextSibling indices. Slot 0 is the document itself,
 * so index 0 also stands for "none". FindChild, EnterElement and LeaveElement move the cursor,
 * made of parent_, current_ and child_, over that tree. GetElementName and GetElementText read the
 * element under it. Faults found while scanning and matching tags go into the shared notes_ and
 * into flags on the records.
 */
#include "ui/controls/texts/UiXmlParser.h"

#include <utility>

#include "ui/controls/texts/UiXmlReferences.h"

using tw::UiXmlToken;
using tw::UiXmlTokenKind;

// Slot 0, the document record, exists from the start, so links of 0 and reads of index_[0] are
// valid even before any text is set.
CUiXmlParser::CUiXmlParser() : index_(1) {}

CUiXmlParser::~CUiXmlParser() = default;

bool CUiXmlParser::SetText(std::wstring text) {
    text_ = std::move(text);
    return BuildIndex();
}

bool CUiXmlParser::BuildIndex() {
    // Reset, so a repeated call starts from only the document record. The reserve guesses about
    // one element per 64 characters.
    index_.assign(1, ElementRecord{});
    index_.reserve(text_.size() / 64 + 8);
    parent_ = current_ = child_ = 0;
    // Indices of the elements whose end tag has not been seen, innermost last.
    std::vector<std::uint32_t> open;
    for (std::size_t pos = 0;;) {
        const UiXmlToken token = tw::ScanUiXmlToken(text_, pos, &notes_);
        if (token.Kind == UiXmlTokenKind::EndOfText) break;
        pos = token.Offset + token.Length;
        switch (token.Kind) {
            case UiXmlTokenKind::StartTag: {
                // A new element hangs under the innermost open element, or under the document when
                // none is open.
                const std::uint32_t element = OpenElement(token, open.empty() ? 0 : open.back());
                // An element closed by "/>" is never pushed, so its Length stays its start tag and
                // EndTagLength stays 0.
                if (!token.EmptyElement) open.push_back(element);
                break;
            }
            case UiXmlTokenKind::EndTag:
                CloseEndTag(open, token);
                break;
            case UiXmlTokenKind::Error:
                MarkIllFormed(open);
                break;
            default:
                break;
        }
    }
    // Elements still open at the end are closed as not ended, and their children move to the
    // document level.
    if (!open.empty()) CloseUnended(open, 0);
    const std::uint32_t root = index_[0].FirstChild;
    if (root == 0)
        notes_.Add(L"no_root_element", {});
    else if (index_[root].NextSibling != 0)
        notes_.Add(L"root_has_sibling", {});
    // Well formed means exactly one top-level element and no fault flagged on the document. Both
    // MarkIllFormed and CloseUnended set that flag.
    return root != 0 && index_[root].NextSibling == 0 && (index_[0].Flags & kDocumentIllFormed) == 0;
}

std::uint32_t CUiXmlParser::OpenElement(const UiXmlToken& token, std::uint32_t parent) {
    const auto element = static_cast<std::uint32_t>(index_.size());
    ElementRecord record;
    record.Start = static_cast<std::uint32_t>(token.Offset);
    record.StartTagLength = static_cast<std::uint32_t>(token.Length);
    record.Length = record.StartTagLength;
    record.Parent = parent;
    index_.push_back(record);
    // The reference is taken after push_back, because push_back may reallocate index_. LastChild
    // makes the append to the parent's child list take constant time.
    ElementRecord& up = index_[parent];
    if (up.FirstChild == 0)
        up.FirstChild = element;
    else
        index_[up.LastChild].NextSibling = element;
    up.LastChild = element;
    return element;
}

void CUiXmlParser::CloseEndTag(std::vector<std::uint32_t>& open, const UiXmlToken& token) {
    const std::wstring_view name = tw::UiXmlTagName(text_, token.Offset);
    std::size_t match = open.size();
    while (match > 0 && !tw::UiXmlNamesEqual(NameOf(open[match - 1]), name, ignoreCase_)) --match;
    if (match == 0) {
        // An end tag that matches no open element is noted and otherwise ignored.
        notes_.Add(L"lone_end_tag", L"tagname=\"" + tw::EscapeUiXmlAttribute(name) + L"\" offset=\"" +
                                        std::to_wstring(token.Offset) + L"\"");
        MarkIllFormed(open);
        return;
    }
    // An end tag that matches deeper in the stack first closes the elements above it as not ended.
    // In <a><b></a>, b is closed unended, its children move to a, and then a is closed.
    if (match < open.size()) CloseUnended(open, match);
    ElementRecord& element = index_[open.back()];
    // The Length spans from the start tag's "<" to the end tag's ">".
    element.Length = static_cast<std::uint32_t>(token.Offset + token.Length - element.Start);
    element.EndTagLength = static_cast<std::uint32_t>(token.Length);
    open.pop_back();
}

void CUiXmlParser::CloseUnended(std::vector<std::uint32_t>& open, std::size_t keep) {
    // The target is the innermost element that stays open, or the document.
    const std::uint32_t target = keep == 0 ? 0 : open[keep - 1];
    // Each element closed here is the last child of the target by the time it is reached
    // (outermost first), so appending its children to the target keeps document order and
    // moves every element at most once.
    for (std::size_t k = keep; k < open.size(); ++k) {
        ElementRecord& element = index_[open[k]];
        element.Flags |= kNotEnded;
        // The Length goes back to the start tag alone, and EndTagLength stays 0, so GetElementText
        // returns nothing for this element.
        element.Length = element.StartTagLength;
        notes_.Add(L"unended_start_tag", L"tagname=\"" + tw::EscapeUiXmlAttribute(NameOf(open[k])) + L"\" offset=\"" +
                                             std::to_wstring(element.Start) + L"\"");
        if (element.FirstChild == 0) continue;
        for (std::uint32_t c = element.FirstChild; c != 0; c = index_[c].NextSibling) index_[c].Parent = target;
        ElementRecord& up = index_[target];
        // The moved children are spliced right after the element itself, which is the target's
        // last child at this point.
        index_[up.LastChild].NextSibling = element.FirstChild;
        up.LastChild = element.LastChild;
        element.FirstChild = element.LastChild = 0;
    }
    open.resize(keep);
    index_[0].Flags |= kDocumentIllFormed;
}

void CUiXmlParser::MarkIllFormed(const std::vector<std::uint32_t>& open) {
    // The fault is flagged on the innermost open element, or on the document, and always on the
    // document as a whole.
    index_[open.empty() ? 0 : open.back()].Flags |= kIllFormedContent;
    index_[0].Flags |= kDocumentIllFormed;
}

std::wstring_view CUiXmlParser::NameOf(std::uint32_t element) const {
    return tw::UiXmlTagName(text_, index_[element].Start);
}

bool CUiXmlParser::FindChild(std::wstring_view name) {
    // The search resumes after the current element, so repeated calls with the same name visit
    // each match in order. With no current element, it starts at the level's first child.
    std::uint32_t candidate = current_ != 0 ? index_[current_].NextSibling : index_[parent_].FirstChild;
    for (; candidate != 0; candidate = index_[candidate].NextSibling) {
        if (name.empty() || tw::UiXmlNamesEqual(NameOf(candidate), name, ignoreCase_)) {
            current_ = candidate;
            // With child_ cleared, a following EnterElement starts the new element's level with no
            // current child.
            child_ = 0;
            return true;
        }
    }
    // A failed search leaves the position unchanged.
    return false;
}

bool CUiXmlParser::EnterElement() {
    if (current_ == 0) return false;
    parent_ = current_;
    // child_ is 0 after FindChild, but after LeaveElement it holds the child that was left, so
    // entering again resumes at that child.
    current_ = child_;
    child_ = 0;
    return true;
}

bool CUiXmlParser::LeaveElement() {
    if (parent_ == 0) return false;
    child_ = current_;
    current_ = parent_;
    // The parent comes from the index, which already reflects any moves made by CloseUnended.
    parent_ = index_[current_].Parent;
    return true;
}

std::wstring CUiXmlParser::GetElementName() const {
    if (current_ == 0) return {};
    return std::wstring(NameOf(current_));
}

std::wstring CUiXmlParser::GetElementText() const {
    std::wstring out;
    if (current_ == 0) return out;
    const ElementRecord& element = index_[current_];
    // No text is returned for an element with child elements, for one closed by "/>", or for one
    // that was not ended.
    if (element.FirstChild != 0 || element.EndTagLength == 0) return out;
    const std::wstring_view content = std::wstring_view(text_).substr(
        element.Start + element.StartTagLength, element.Length - element.StartTagLength - element.EndTagLength);
    // Content without markup is resolved as a whole, with no scan.
    if (content.find(L'<') == std::wstring_view::npos) {
        tw::AppendWithReferencesResolved(content, out);
        return out;
    }
    for (std::size_t pos = 0;;) {
        // The scan passes no notes, so faults inside the content are not noted a second time.
        // Error tokens are dropped.
        const UiXmlToken token = tw::ScanUiXmlToken(content, pos, nullptr);
        if (token.Kind == UiXmlTokenKind::EndOfText) break;
        pos = token.Offset + token.Length;
        const std::wstring_view piece = content.substr(token.Offset, token.Length);
        if (token.Kind == UiXmlTokenKind::Text) {
            tw::AppendWithReferencesResolved(piece, out);
        } else if (token.Kind == UiXmlTokenKind::CData && piece.size() >= 12) {
            // 9 and 3 are the lengths of "<![CDATA[" and "]]>"; the size check keeps the substr in
            // range.
            out.append(piece.substr(9, piece.size() - 12));  // without "<![CDATA[" and "]]>"
        }
    }
    return out;
}
