// The reader of our XML files. Files may come from outside (imported task lists), so it
// refuses DOCTYPE (no entity definitions, no expansion bombs) and unknown entities, and
// bounds the nesting depth; it never recurses.
#include <cwchar>
#include <string>

#include "core/xml/XmlElement.h"

namespace tw {

namespace {

// The four whitespace characters allowed between markup; Finish also uses them to trim layout.
bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// A name runs until whitespace or a character that starts or ends markup, so "<Task/>" yields
// "Task" and stops at "/".
bool IsNameEnd(wchar_t c) {
    return IsXmlSpace(c) || c == L'/' || c == L'>' || c == L'<' || c == L'=' || c == L'"' || c == L'\'' || c == L'&';
}

class Parser {
public:
    explicit Parser(const std::wstring& text) : text_(text) {}

    // Skips a leading byte-order mark, then reads the prolog, one root element and the trailing
    // misc. Any text left after that fails the whole parse, so "<a/><b/>" returns nullptr.
    std::unique_ptr<XmlElement> Run() {
        if (pos_ < text_.size() && text_[pos_] == 0xFEFF) ++pos_;
        if (!SkipMisc()) return nullptr;
        if (!At(L"<")) return nullptr;
        ++pos_;
        auto root = std::make_unique<XmlElement>();
        bool selfClosed = false;
        if (!ReadStartTag(*root, selfClosed)) return nullptr;
        if (!selfClosed && !ReadContent(root.get())) return nullptr;
        if (!SkipMisc()) return nullptr;
        return pos_ == text_.size() ? std::move(root) : nullptr;
    }

private:
    bool At(const wchar_t* literal) const { return text_.compare(pos_, std::wcslen(literal), literal) == 0; }

    // Moves the cursor just past the next terminator; false when none follows, which every caller
    // turns into a parse failure.
    bool SkipPast(const wchar_t* terminator) {
        const auto end = text_.find(terminator, pos_);
        if (end == std::wstring::npos) return false;
        pos_ = end + std::wcslen(terminator);
        return true;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsXmlSpace(text_[pos_])) ++pos_;
    }

    // Whitespace, comments and processing instructions (the declaration among them) around
    // the root element. A DOCTYPE or any other "<!" markup is refused.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (At(L"<?")) {
                if (!SkipPast(L"?>")) return false;
            } else if (At(L"<!--")) {
                if (!SkipPast(L"-->")) return false;
            } else if (At(L"<!")) {
                return false;
            } else {
                return true;
            }
        }
    }

    // An empty name, at a markup character or at the end of the text, is a failure.
    bool ReadName(std::wstring& name) {
        const auto start = pos_;
        while (pos_ < text_.size() && !IsNameEnd(text_[pos_])) ++pos_;
        name.assign(text_, start, pos_ - start);
        return !name.empty();
    }

    // After "<": the tag, any attributes (our files have none; others' are ignored), then
    // ">" or "/>".
    bool ReadStartTag(XmlElement& element, bool& selfClosed) {
        if (!ReadName(element.Tag)) return false;
        for (;;) {
            SkipSpace();
            // The end of the text inside a start tag is a failure, not an implicit close.
            if (pos_ >= text_.size()) return false;
            if (At(L"/>")) {
                pos_ += 2;
                selfClosed = true;
                return true;
            }
            if (text_[pos_] == L'>') {
                ++pos_;
                selfClosed = false;
                return true;
            }
            // Attributes are only skipped: a name, "=", and a quoted value up to the matching
            // quote; the value is neither unescaped nor kept.
            std::wstring attribute, value;
            if (!ReadName(attribute)) return false;
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != L'=') return false;
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != L'"' && text_[pos_] != L'\'')) return false;
            const wchar_t quote = text_[pos_++];
            const auto end = text_.find(quote, pos_);
            if (end == std::wstring::npos) return false;
            pos_ = end + 1;
        }
    }

    // The cursor is on "&", and the name is what lies between it and the next ";" (at most 11
    // characters). So "&amp;" gives "amp", and an "&" with no ";" within reach fails instead of
    // scanning on.
    bool ReadEntity(std::wstring& out) {
        const auto end = text_.find(L';', pos_);
        if (end == std::wstring::npos || end - pos_ > 12) return false;
        const std::wstring name = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (name == L"lt")
            out += L'<';
        else if (name == L"gt")
            out += L'>';
        else if (name == L"amp")
            out += L'&';
        else if (name == L"quot")
            out += L'"';
        else if (name == L"apos")
            out += L'\'';
        else if (name.size() > 1 && name[0] == L'#')
            return ReadCharReference(name, out);
        else
            return false;
        return true;
    }

    // Decimal "#65" and hexadecimal "#x41" (lowercase x only) both give "A". The value is checked
    // after every digit, so a long run of digits fails once it passes 0x10FFFF instead of
    // overflowing.
    static bool ReadCharReference(const std::wstring& name, std::wstring& out) {
        const bool hex = name[1] == L'x';
        const std::size_t first = hex ? 2 : 1;
        // "#x" with no digits after it fails.
        if (first >= name.size()) return false;
        unsigned long code = 0;
        for (std::size_t i = first; i < name.size(); ++i) {
            const wchar_t c = name[i];
            unsigned digit;
            if (c >= L'0' && c <= L'9')
                digit = static_cast<unsigned>(c - L'0');
            else if (hex && c >= L'a' && c <= L'f')
                digit = static_cast<unsigned>(c - L'a' + 10);
            else if (hex && c >= L'A' && c <= L'F')
                digit = static_cast<unsigned>(c - L'A' + 10);
            else
                return false;
            code = code * (hex ? 16 : 10) + digit;
            if (code > 0x10FFFF) return false;
        }
        // Zero and surrogate code points are refused.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out += static_cast<wchar_t>(code);
        return true;
    }

    // Content of an open element up to its end tag, children included; iterative, with an
    // explicit chain of open elements through the parent links.
    bool ReadContent(XmlElement* current) {
        // The element this call was made for: its end tag ends the call, while end tags of deeper
        // elements only move current back to the parent.
        const XmlElement* const outermost = current;
        for (;;) {
            if (pos_ >= text_.size()) return false;
            const wchar_t c = text_[pos_];
            if (c == L'&') {
                // Entities decode into the text of the innermost open element.
                if (!ReadEntity(current->Text)) return false;
            } else if (c != L'<') {
                // The run of plain characters up to the next markup, in one piece.
                std::size_t end = text_.find_first_of(L"<&", pos_);
                if (end == std::wstring::npos) end = text_.size();
                current->Text.append(text_, pos_, end - pos_);
                pos_ = end;
            } else if (At(L"</")) {
                pos_ += 2;
                std::wstring name;
                // The end tag must name the innermost open element, so "<a><b></a>" fails.
                if (!ReadName(name) || name != current->Tag) return false;
                SkipSpace();
                if (pos_ >= text_.size() || text_[pos_] != L'>') return false;
                ++pos_;
                Finish(*current);
                if (current == outermost) return true;
                current = current->Parent;
            } else if (At(L"<!--")) {
                if (!SkipPast(L"-->")) return false;
            } else if (At(L"<![CDATA[")) {
                const auto start = pos_ + 9;
                const auto end = text_.find(L"]]>", start);
                if (end == std::wstring::npos) return false;
                // CDATA is taken verbatim, "<" and "&" included, with no entity decoding.
                current->Text.append(text_, start, end - start);
                pos_ = end + 3;
            } else if (At(L"<?")) {
                if (!SkipPast(L"?>")) return false;
            } else if (At(L"<!")) {
                return false;
            } else {
                // Depth is 0 at the root, so the deepest child allowed has depth 256; one more
                // level fails the parse.
                if (current->Depth + 1 > kMaxXmlDepth) return false;
                ++pos_;
                // The child is appended with an empty tag before its tag is read. On failure the
                // whole tree is discarded with the result, so the half-made child goes with it.
                XmlElement* child = current->AppendChild(std::wstring{});
                bool selfClosed = false;
                if (!ReadStartTag(*child, selfClosed)) return false;
                // A self-closed child stays a leaf and the loop continues in the same parent;
                // otherwise text and children now go into the child.
                if (!selfClosed) current = child;
            }
        }
    }

    // The line breaks and indentation between children are layout, not content.
    static void Finish(XmlElement& element) {
        // Leaf text is kept whole, spaces included. Text between children has already been joined
        // into one string: "<a> x <b/> y </a>" gives " x  y ", trimmed to "x  y".
        if (element.Children.empty()) return;
        auto& text = element.Text;
        std::size_t begin = 0, end = text.size();
        while (begin < end && IsXmlSpace(text[begin])) ++begin;
        while (end > begin && IsXmlSpace(text[end - 1])) --end;
        text = text.substr(begin, end - begin);
    }

    const std::wstring& text_;
    std::size_t pos_ = 0;
};

}  // namespace

// A fresh Parser per call; it holds a reference to the caller's text rather than a copy.
std::unique_ptr<XmlElement> ParseXmlText(const std::wstring& text) { return Parser(text).Run(); }

}  // namespace tw
