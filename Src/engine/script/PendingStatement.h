// The text of the statement that the splitter is collecting across pieces of text. It keeps
// the original bytes, every carriage return included: a literal may hold CR LF, and the server
// must get it byte for byte. The delimiter and comment
// tests read the flattened text (line feeds as blanks, no carriage returns, blanks cut at both
// ends); only the positions of its first and last characters are kept, and the few characters a
// test reads are flattened when it reads them, so a statement of any length costs one append.
//
// The free functions below read the same flattened text straight from the bytes, so that a
// statement lying whole inside one piece is never copied before it is complete.
#pragma once

#include <string>
#include <string_view>

namespace tw {

class PendingStatement {
public:
    // Appends bytes of one line; a line feed, when present, is the last byte.
    void Append(std::string_view bytes);
    // Appends bytes of any number of lines.
    void AppendLines(std::string_view bytes);
    void Clear();
    bool Empty() const { return raw_.empty(); }
    const std::string& Raw() const { return raw_; }

    // Whether the flattened text is empty (only blanks, line feeds and carriage returns).
    bool FlatEmpty() const { return first_ == std::string::npos; }
    // The bytes from the flattened text's first character to its last (empty when FlatEmpty).
    std::string_view Trimmed() const;

    // Raw() with blanks, line feeds and carriage returns cut at both ends and then the last
    // `delimiterLength` characters of the flattened text taken off its end; the statement is
    // empty afterwards and keeps its memory for the next one.
    std::string TakeStatement(size_t delimiterLength);

    // Drops the first `count` bytes (a byte-order mark at the start of a text).
    void DropFront(size_t count);

    // Hands the original bytes over (to be held as the unfinished tail) and keeps the positions
    // of the flattened text, so that Resume of the same tail need not look for them again.
    std::string Release();
    // Takes an unfinished tail back: reuses the kept positions when `raw` is what Release gave,
    // else finds them in `raw`.
    void Resume(std::string raw);

private:
    // Finds the flattened text's ends in the bytes from `from` on.
    void Track(size_t from);

    std::string raw_;
    size_t first_ = std::string::npos;  // first byte of raw_ that is not blank, line feed or carriage return
    size_t last_ = 0;                   // last such byte
    size_t releasedSize_ = std::string::npos;
};

// Cuts blanks, line feeds and carriage returns at both ends.
std::string_view TrimStatementEnds(std::string_view text);

// On text cut by TrimStatementEnds: the first `count` characters of its flattened form (fewer
// when it is shorter), whether the flattened form ends with `suffix`, and the whole of it.
std::string FlatHead(std::string_view trimmed, size_t count);
bool FlatEndsWith(std::string_view trimmed, std::string_view suffix);
std::string Flat(std::string_view trimmed);

// The statement in `raw` without its ends and without the last `delimiterLength` characters of
// the flattened text: a part of `raw`, carriage returns still in it.
std::string_view StatementBody(std::string_view raw, size_t delimiterLength);

}  // namespace tw
