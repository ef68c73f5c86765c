/*
 * Splits wide text into tokens, one per call, and provides the small helpers the reader uses on
 * token text. ScanUiXmlToken builds a Scanner at `from`, and Run picks a branch by the character
 * after "<". Every token other than EndOfText starts at `from` and is at least one character long,
 * so a caller that moves to Offset + Length always advances. Faults become Error tokens, with a
 * note when notes are given. An Error token runs to the next ">", or to the end of the text when a
 * construct is unterminated. UiXmlTagName, UiXmlNamesEqual and UiXmlAttribute read names and
 * attributes directly from a token's text.
 */
#include "ui/controls/texts/UiXmlTokens.h"

#include <cstdint>

#include "core/xml/XmlElement.h"

namespace tw {

namespace {

// The check happens before appending, so the last note may carry the text past 999 characters.
constexpr std::size_t kNotesLimit = 999;

bool IsStartTagChar(wchar_t c) {
    // Any code above 0x60 is accepted, including the lowercase letters. "<1" or "<-" fall through
    // to the first_tag_syntax error.
    return (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || static_cast<std::uint32_t>(c) > 0x60;
}

bool IsTagNameEnd(wchar_t c) {
    return IsUiXmlSpace(c) || c == L'<' || c == L'>' || c == L'=' || c == L'\\' || c == L'/' || c == L'?' ||
           c == L'!' || c == L'"' || c == L'\'' || c == L';';
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

bool StartsWith(std::wstring_view text, std::size_t at, std::wstring_view prefix) {
    // The size check keeps substr from throwing when `at` is past the end.
    return text.size() >= at && text.substr(at).starts_with(prefix);
}

class Scanner {
public:
    Scanner(std::wstring_view text, std::size_t from, UiXmlNotes* notes) : text_(text), from_(from), notes_(notes) {}

    UiXmlToken Run() {
        // EndOfText sits at the text's end with length 0.
        if (from_ >= text_.size()) return {UiXmlTokenKind::EndOfText, text_.size(), 0, false};
        if (text_[from_] != L'<') return TextRun();
        const std::size_t p = from_ + 1;
        // A "<" as the last character is unterminated.
        if (p >= text_.size()) return Unterminated(L"tag");
        const wchar_t c = text_[p];
        // An end tag runs to its first ">". The "?>" search starts after the "?", so "<?>" is not
        // closed by its own "?".
        if (c == L'/') return Closed(UiXmlTokenKind::EndTag, text_.find(L'>', p), 1, L"end_tag");
        if (c == L'?')
            return Closed(UiXmlTokenKind::ProcessingInstruction, text_.find(L"?>", p + 1), 2,
                          L"processing_instruction");
        if (c == L'!') return Exclamation(p);
        if (IsStartTagChar(c)) return StartTag(p);
        return Error(L"first_tag_syntax", p);
    }

private:
    UiXmlToken TextRun() const {
        std::size_t end = text_.find(L'<', from_);
        if (end == std::wstring_view::npos) end = text_.size();
        bool spaceOnly = true;
        for (std::size_t i = from_; i < end && spaceOnly; ++i) spaceOnly = IsUiXmlSpace(text_[i]);
        return {spaceOnly ? UiXmlTokenKind::WhiteSpace : UiXmlTokenKind::Text, from_, end - from_, false};
    }

    // A token that ends with a fixed terminator found at `end` (npos: the text ended inside).
    UiXmlToken Closed(UiXmlTokenKind kind, std::size_t end, std::size_t terminatorLength, const wchar_t* what) {
        if (end == std::wstring_view::npos) return Unterminated(what);
        return {kind, from_, end + terminatorLength - from_, false};
    }

    UiXmlToken Exclamation(std::size_t p) {
        if (p + 1 >= text_.size()) return Unterminated(L"tag");
        const wchar_t d = text_[p + 1];
        if (d == L'-') {
            // "<!-" must continue as "<!--". The "-->" search starts after those four characters,
            // so "<!-->" does not close itself.
            if (!StartsWith(text_, p + 1, L"--")) return Error(L"comment_tag_syntax", p);
            return Closed(UiXmlTokenKind::Comment, text_.find(L"-->", p + 3), 3, L"comment");
        }
        if (d == L'[') {
            // Only the "C" after "<![" is checked before searching for "]]>".
            if (!StartsWith(text_, p + 2, L"C")) return Error(L"cdata_section_syntax", p);
            return Closed(UiXmlTokenKind::CData, text_.find(L"]]>", p + 3), 3, L"cdata_section");
        }
        if (d == L'D') return DocumentType(p + 2);
        return Error(L"exclamation_tag_syntax", p);
    }

    UiXmlToken StartTag(std::size_t p) {
        std::size_t q = p;
        while (q < text_.size() && !IsUiXmlSpace(text_[q]) && text_[q] != L'/' && text_[q] != L'>') ++q;
        const std::size_t nameEnd = q;
        std::size_t closingQuote = std::wstring_view::npos;
        while (q < text_.size()) {
            const wchar_t ch = text_[q];
            if (ch == L'>') {
                bool empty = false;
                if (text_[q - 1] == L'/') {
                    const std::size_t slash = q - 1;
                    // A "/" before ">" makes an empty element only directly after the name
                    // (<br/>), after white space (<br />) or after a closing quote (<a x="1"/>).
                    // In <a x=1/> the "/" is taken as part of the unquoted value.
                    empty = slash == nameEnd || IsUiXmlSpace(text_[slash - 1]) || slash - 1 == closingQuote;
                }
                return {UiXmlTokenKind::StartTag, from_, q + 1 - from_, empty};
            }
            ++q;
            // Only a quote directly after "=" (past white space) starts a value that is skipped,
            // so a ">" inside it does not end the tag.
            if (ch != L'=') continue;
            while (q < text_.size() && IsUiXmlSpace(text_[q])) ++q;
            if (q < text_.size() && (text_[q] == L'"' || text_[q] == L'\'')) {
                const std::size_t close = text_.find(text_[q], q + 1);
                if (close == std::wstring_view::npos) return Unterminated(L"start_tag");
                closingQuote = close;
                q = close + 1;
            }
        }
        return Unterminated(L"start_tag");
    }

    // After "<!D": quoted strings, declarations "<!E", "<!A", "<!N", comments and processing
    // instructions are skipped; the first other ">" ends it.
    UiXmlToken DocumentType(std::size_t q) {
        while (q < text_.size()) {
            const wchar_t ch = text_[q];
            std::size_t end = std::wstring_view::npos;
            std::size_t skip = 0;
            if (ch == L'>') return {UiXmlTokenKind::DocumentType, from_, q + 1 - from_, false};
            if (ch == L'"' || ch == L'\'') {
                end = text_.find(ch, q + 1);
                skip = 1;
            } else if (StartsWith(text_, q, L"<!--")) {
                end = text_.find(L"-->", q + 4);
                skip = 3;
            } else if (StartsWith(text_, q, L"<?")) {
                end = text_.find(L"?>", q + 2);
                skip = 2;
            } else if (StartsWith(text_, q, L"<!E") || StartsWith(text_, q, L"<!A") || StartsWith(text_, q, L"<!N")) {
                end = text_.find(L'>', q + 3);
                skip = 1;
            } else if (StartsWith(text_, q, L"<!")) {
                return Error(L"doctype_tag_syntax", q);
            } else {
                ++q;
                continue;
            }
            if (end == std::wstring_view::npos) return Unterminated(L"document_type");
            // Moves past the terminator of the skipped part.
            q = end + skip;
        }
        return Unterminated(L"document_type");
    }

    UiXmlToken Error(const wchar_t* word, std::size_t at) {
        // The note gives the token's start, not the position where the fault was found.
        if (notes_) notes_->Add(word, L"offset=\"" + std::to_wstring(from_) + L"\"");
        const std::size_t close = text_.find(L'>', at);
        // Skips to the first ">" at or after `at`, so scanning resumes after the faulty tag.
        const std::size_t end = close == std::wstring_view::npos ? text_.size() : close + 1;
        return {UiXmlTokenKind::Error, from_, end - from_, false};
    }

    UiXmlToken Unterminated(const wchar_t* what) {
        if (notes_)
            notes_->Add(L"unterminated_tag_syntax",
                        L"type=\"" + std::wstring(what) + L"\" offset=\"" + std::to_wstring(from_) + L"\"");
        // The rest of the text becomes one Error token, so the next scan returns EndOfText.
        return {UiXmlTokenKind::Error, from_, text_.size() - from_, false};
    }

    std::wstring_view text_;
    std::size_t from_;
    UiXmlNotes* notes_;
};

}  // namespace

void UiXmlNotes::Add(std::wstring_view word, const std::wstring& attributes) {
    if (text_.size() > kNotesLimit) return;
    text_ += L'<';
    text_ += word;
    if (!attributes.empty()) {
        text_ += L' ';
        text_ += attributes;
    }
    text_ += L"/>";
}

bool IsUiXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

UiXmlToken ScanUiXmlToken(std::wstring_view text, std::size_t from, UiXmlNotes* notes) {
    return Scanner(text, from, notes).Run();
}

std::wstring_view UiXmlTagName(std::wstring_view text, std::size_t offset) {
    // Skips the "<", and the "/" of an end tag.
    std::size_t start = offset + 1;
    if (start < text.size() && text[start] == L'/') ++start;
    std::size_t end = start;
    while (end < text.size() && !IsTagNameEnd(text[end])) ++end;
    return text.substr(start, end - start);
}

bool UiXmlNamesEqual(std::wstring_view tagName, std::wstring_view wanted, bool ignoreCase) {
    // Names of different lengths are never equal, even when case is ignored.
    if (tagName.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < tagName.size(); ++i) {
        const wchar_t a = ignoreCase ? FoldAscii(tagName[i]) : tagName[i];
        const wchar_t b = ignoreCase ? FoldAscii(wanted[i]) : wanted[i];
        if (a != b) return false;
    }
    return true;
}

bool UiXmlAttribute(std::wstring_view tag, std::wstring_view name, std::wstring& value) {
    // Skips "<", any "?" or "/", and then the tag name.
    std::size_t q = 1;
    while (q < tag.size() && (tag[q] == L'?' || tag[q] == L'/')) ++q;
    while (q < tag.size() && !IsUiXmlSpace(tag[q]) && tag[q] != L'>' && tag[q] != L'/') ++q;
    while (q < tag.size()) {
        while (q < tag.size() && IsUiXmlSpace(tag[q])) ++q;
        const std::size_t nameStart = q;
        while (q < tag.size() && !IsUiXmlSpace(tag[q]) && tag[q] != L'=' && tag[q] != L'>' && tag[q] != L'?' &&
               tag[q] != L'/')
            ++q;
        const std::wstring_view attribute = tag.substr(nameStart, q - nameStart);
        if (attribute.empty()) {
            // A character that cannot start an attribute name, such as a stray "=", ">", "?" or
            // "/", is stepped over one at a time.
            ++q;
            continue;
        }
        while (q < tag.size() && IsUiXmlSpace(tag[q])) ++q;
        std::wstring_view found;
        // An attribute without "=" matches with an empty value.
        if (q < tag.size() && tag[q] == L'=') {
            ++q;
            while (q < tag.size() && IsUiXmlSpace(tag[q])) ++q;
            if (q < tag.size() && (tag[q] == L'"' || tag[q] == L'\'')) {
                const std::size_t close = tag.find(tag[q], q + 1);
                // An unclosed quote ends the search with false, even if a later attribute has the
                // wanted name.
                if (close == std::wstring_view::npos) return false;
                found = tag.substr(q + 1, close - q - 1);
                q = close + 1;
            } else {
                const std::size_t valueStart = q;
                while (q < tag.size() && !IsUiXmlSpace(tag[q]) && tag[q] != L'>') ++q;
                found = tag.substr(valueStart, q - valueStart);
            }
        }
        // The first attribute with the wanted name wins.
        if (UiXmlNamesEqual(attribute, name, true)) {
            value.assign(found);
            return true;
        }
    }
    return false;
}

std::wstring EscapeUiXmlAttribute(std::wstring_view value) {
    std::wstring out;
    AppendXmlEscaped(out, value);
    return out;
}

}  // namespace tw
