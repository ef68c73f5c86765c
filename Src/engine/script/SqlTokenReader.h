// Reads the leading words and names of one SQL statement for the statement classifier: it
// skips blanks and comments, opens executable comments ("/*!40000 ...", "/*M!100101 ...")
// so that their content counts, and returns backquoted names with their exact bytes.
#pragma once

#include <string>
#include <string_view>

namespace tw {

enum class SqlTokenKind { End, Word, QuotedName, String, Punct };

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::End;
    // Word: its bytes; QuotedName: the name without its backquotes, doubled backquotes made
    // single; String: the literal as written; Punct: the one character.
    std::string text;

    // A bare word equal to `word`, ASCII case folded.
    bool IsWord(std::string_view word) const {
        return kind == SqlTokenKind::Word && text.size() == word.size() && SameWordNoCase(word);
    }
    bool IsPunct(char c) const { return kind == SqlTokenKind::Punct && text.size() == 1 && text[0] == c; }
    bool IsName() const { return kind == SqlTokenKind::Word || kind == SqlTokenKind::QuotedName; }

private:
    bool SameWordNoCase(std::string_view word) const;
};

class SqlTokenReader {
public:
    explicit SqlTokenReader(std::string_view text) : text_(text) {}

    SqlToken Next();
    SqlToken Peek();

private:
    void SkipBlanksAndComments();

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace tw
