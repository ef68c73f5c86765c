/*
 * Splits SQL text into tokens from a position that only moves forward. Next skips blanks, comments
 * and the opening of executable comments, then returns one word, backquoted name, quoted string or
 * single punctuation byte. Peek runs Next and puts pos_ back. At the end of the text every call
 * returns an End token with empty text.
 */
#include "engine/script/SqlTokenReader.h"

#include "core/NoCase.h"

namespace tw {

namespace {

// Every byte up to the space counts as blank, control bytes and NUL included.
bool IsBlank(unsigned char c) { return c <= ' '; }

// Bytes of an unquoted identifier or keyword; bytes above 0x7F belong to multi-byte names.
bool IsWordByte(unsigned char c) {
    // Digits count too, so numbers such as 40000 or 123 come back as Word tokens.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SqlToken::SameWordNoCase(std::string_view word) const {
    return tw::EqualsNoCaseNarrow(std::string_view(text), word);
}

void SqlTokenReader::SkipBlanksAndComments() {
    const std::string_view t = text_;
    while (pos_ < t.size()) {
        const std::string_view rest = t.substr(pos_);
        if (IsBlank(static_cast<unsigned char>(rest[0]))) {
            ++pos_;
        } else if (rest.starts_with("*/")) {
            // The end of an executable comment whose opening was skipped below.
            pos_ += 2;
        } else if (rest.starts_with("/*!") || rest.starts_with("/*M!")) {
            pos_ += rest[2] == '!' ? 3 : 4;
            while (pos_ < t.size() && IsDigit(t[pos_])) ++pos_;
        } else if (rest.starts_with("/*")) {
            const size_t end = t.find("*/", pos_ + 2);
            pos_ = end == t.npos ? t.size() : end + 2;
        } else if (rest[0] == '#' ||
                   (rest.starts_with("--") && (rest.size() == 2 || IsBlank(static_cast<unsigned char>(rest[2]))))) {
            // A "#", or a "--" followed by a blank or the end, runs to the newline; "--x" is not a
            // comment and comes back as two "-" tokens and a word.
            const size_t end = t.find('\n', pos_);
            pos_ = end == t.npos ? t.size() : end + 1;
        } else {
            return;
        }
    }
}

SqlToken SqlTokenReader::Next() {
    SkipBlanksAndComments();
    SqlToken token;
    const std::string_view t = text_;
    if (pos_ >= t.size()) return token;
    const char c = t[pos_];
    if (c == '`') {
        token.kind = SqlTokenKind::QuotedName;
        ++pos_;
        while (pos_ < t.size()) {
            if (t[pos_] == '`') {
                // A doubled backquote stands for one, so `a``b` gives a`b; an unclosed name ends
                // with the text.
                if (pos_ + 1 < t.size() && t[pos_ + 1] == '`') {
                    token.text.push_back('`');
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            token.text.push_back(t[pos_++]);
        }
    } else if (c == '\'' || c == '"') {
        token.kind = SqlTokenKind::String;
        const size_t start = pos_++;
        while (pos_ < t.size()) {
            if (t[pos_] == '\\') {
                // A backslash always takes the next byte along, so \' does not close the literal;
                // this may step one past the end, which the clamp below undoes.
                pos_ += 2;
            } else if (t[pos_] == c) {
                ++pos_;
                // A doubled quote, as in 'it''s', stays in the literal and reading goes on.
                if (pos_ < t.size() && t[pos_] == c) {
                    ++pos_;
                    continue;
                }
                break;
            } else {
                ++pos_;
            }
        }
        if (pos_ > t.size()) pos_ = t.size();
        token.text.assign(t.substr(start, pos_ - start));
    } else if (IsWordByte(static_cast<unsigned char>(c))) {
        token.kind = SqlTokenKind::Word;
        const size_t start = pos_;
        while (pos_ < t.size() && IsWordByte(static_cast<unsigned char>(t[pos_]))) ++pos_;
        token.text.assign(t.substr(start, pos_ - start));
    } else {
        token.kind = SqlTokenKind::Punct;
        // Any other byte is a one-byte token, so ":=" comes back as two.
        token.text.assign(1, c);
        ++pos_;
    }
    return token;
}

SqlToken SqlTokenReader::Peek() {
    const size_t saved = pos_;
    SqlToken token = Next();
    pos_ = saved;
    return token;
}

}  // namespace tw
