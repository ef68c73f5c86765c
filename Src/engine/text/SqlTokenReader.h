// Reads the words, names and literals of one SQL statement as the server's lexer reads them:
// it skips blanks and comments, opens the executable comments ("/*!40000 ...",
// "/*M!100101 ...") that the server runs, and returns backquoted names with their exact
// bytes. Where a literal or a comment ends depends on the session's sql_mode and on the
// server's version, which SqlReading carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/records/ServerNames.h"
#include "engine/text/SqlComments.h"

namespace tw {

enum class SqlTokenKind { End, Word, QuotedName, String, Punct };

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::End;
    // Word: its bytes; QuotedName: the name without its quotes, doubled quotes made single;
    // String: the literal as written; Punct: the one character.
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

// What the server's reading of a statement depends on.
struct SqlReading {
    // Off under NO_BACKSLASH_ESCAPES: a backslash in a literal is a plain byte.
    bool backslashEscapes = true;
    // ANSI_QUOTES (ORACLE sets it too): "..." is a name, not a string.
    bool ansiQuotes = false;
    // ORACLE: "seq.NEXTVAL" takes the sequence's next value.
    bool oracle = false;
    // The client's character set may end a character with the byte of a backslash (big5,
    // cp932, gbk, sjis, gb18030), or it is not known: a backslash after a byte above 0x7F may
    // then be part of a character rather than an escape.
    bool backslashInCharacters = true;
    // The server's version as it reports it (100611 for 10.6.11) and whether it is MariaDB;
    // 0 while no server is known: every executable comment is then read as code.
    unsigned long version = 0;
    bool mariaDb = true;
    // How the server compares names of databases, tables and aliases: unknown (kept apart)
    // until a server is asked.
    NameCase names = NameCase::Unknown;
};

// The reading under a session's sql_mode as the server shows it (the combined modes ANSI and
// ORACLE are shown with the modes they set) and its client character set, for the server of
// `server`.
SqlReading ReadingOfSession(std::string_view sqlMode, std::string_view characterSet, const SqlReading& server);

// At `at`, an executable comment ("/*!" or "/*M!", an optional version of five or six
// digits): the position where reading goes on, and whether its content is code for this
// server. A comment for a later version (or, on MariaDB, one for MySQL 5.7 and later, and
// "/*M!" on MySQL) is passed over whole; `at` itself is returned when none starts there.
struct VersionComment {
    std::size_t next = 0;
    bool opened = false;
};
VersionComment StripVersionComments(std::string_view text, std::size_t at, const SqlReading& reading);

class SqlTokenReader {
public:
    explicit SqlTokenReader(std::string_view text, SqlReading reading = {}) : text_(text), reading_(reading) {}

    SqlToken Next();
    SqlToken Peek();
    const SqlReading& Reading() const { return reading_; }
    // Whether a token after a ";" was read (or peeked at): the text went on past where the
    // server, sent one statement at a time, ends a statement outside a compound body.
    bool ReadPastSemicolon() const { return pastSemicolon_; }

private:
    void SkipBlanksAndComments();
    void ReadQuoted(SqlToken& token, char quote, bool escapes);

    std::string_view text_;
    SqlReading reading_;
    size_t pos_ = 0;
    // Inside an executable comment that was opened: its "*/" closes it. The server keeps one
    // such state, not a depth: a nested one's "*/" closes both.
    bool inCode_ = false;
    bool semicolon_ = false;  // a ";" was read
    bool pastSemicolon_ = false;
};

}  // namespace tw
